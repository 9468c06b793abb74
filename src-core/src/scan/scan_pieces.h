// Walking a large region on several threads (private to the scanner's
// files). The region is cut into pieces at lines where one walk over all of
// it would be between two decorators, so each piece walked alone finds the
// same sites, in the same order, as the one walk does there. Line numbers
// inside a piece count from its start: the callers here (counting, JSON)
// use none.
//
// What it buys: a region of 1 MiB or more (a generated or fuzzed file; real
// configurations are tens of KB) is counted and its JSON made in about three
// quarters of the time on two cores. The simple path, one walk_region over
// the whole region on the caller's thread, is what every smaller region
// takes and what the pieces must always agree with byte for byte.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/scan/scanner.h"

namespace dialsmith_core::parser::scan {

// The pieces of `region` to walk on `threads` threads.
struct Pieces {
  std::vector<std::string_view> texts;
  std::size_t threads = 1;
};

// Cuts `region` into pieces of at least `size` bytes. A cut falls after a
// line that is not blank, not a decorator and not a table initialisation:
// a walk reads such a line as a decorator's assignment or passes it over,
// and then starts afresh. A region with no such line stays one piece.
std::vector<std::string_view> cut_region(std::string_view region, std::size_t size);

// The pieces `options` asks for: none (an empty list) when the region is
// smaller than `options.parallel_from`, when one thread is to be used, or
// when the region cannot be cut.
Pieces plan_pieces(std::string_view region, const ScanThreads& options);

// Runs `task(i)` for every piece i on the pieces' threads, the caller's
// among them, and returns when all are done. An exception thrown by a task
// (out of memory) stops the others from taking more and is rethrown here.
void run_pieces(const Pieces& pieces, const std::function<void(std::size_t)>& task);

// Makes each piece's text with `make(i, out)` on the pieces' threads and
// hands the texts to `take` on the caller's thread in piece order. At most
// `window` texts are made ahead of the one handed over, and their buffers
// are reused, so memory stays that of the window. Exceptions as run_pieces.
void make_pieces_in_order(const Pieces& pieces, std::size_t window,
                          const std::function<void(std::size_t, std::string&)>& make,
                          const std::function<void(std::string_view)>& take);

// The counts of a piece, and its failed decorators with their errors in line
// order, kept to be logged once every piece is counted.
struct PieceCounts {
  ScanCounts counts;
  std::vector<std::pair<std::string_view, DialsmithError>> failures;
};

// Counts the decorators of every piece (as count_annotations does),
// logging nothing.
std::vector<PieceCounts> count_pieces(const Pieces& pieces);

// The total of the pieces' counts, their warnings logged in line order.
ScanCounts total_counts(const std::vector<PieceCounts>& counted);

}  // namespace dialsmith_core::parser::scan
