/*
 * Tests the piece-cutting and threaded running of scan_pieces.h. A table of regions checks where
 * cut_region cuts, and each result is joined back into its region so that no gap or overlap is
 * missed. plan_pieces is checked against the size threshold, the thread count and regions that
 * cannot be cut. make_pieces_in_order and run_pieces run on 1, 2 and 4 threads over short made-up
 * pieces, to show order, that each piece runs once, and that exceptions reach the caller.
 */
#include "scan_pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dialsmith_core::parser::scan {
namespace {

// Copies the views into owned strings, so a list of pieces compares with a case's expected strings
// by content and prints readably when it fails.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

struct CutCase {
  const char* name;
  std::string region;
  std::size_t size;
  std::vector<std::string> pieces;
};

// A cut comes only after a line that a walk reads as an assignment or
// passes over: never after a decorator, a blank line or a table
// initialisation, whose next line the walk may still be looking for.
TEST(CutRegion, CutsOnlyWhereAWalkStartsAfresh) {
  // For "pieces of at least the size" with size 7: "a = 1\n" is 6 bytes, too short to end a piece,
  // so the first cut falls after "b = 2\n" at 12 bytes. With size 6, the first line alone reaches
  // the size and is cut. Blank lines and decorators stay with the line after them.
  const CutCase cases[] = {
      {"after every plain line", "a = 1\nb = 2\nc = 3\n", 1, {"a = 1\n", "b = 2\n", "c = 3\n"}},
      {"pieces of at least the size", "a = 1\nb = 2\nc = 3\n", 7, {"a = 1\nb = 2\n", "c = 3\n"}},
      {"a cut right at the size", "a = 1\nb = 2\n", 6, {"a = 1\n", "b = 2\n"}},
      {"not after a decorator", "-- @ui:text\nk = 1\nz\n", 1, {"-- @ui:text\nk = 1\n", "z\n"}},
      {"not after an indented decorator", "  \t-- @ui:text\nk = 1\n", 1, {"  \t-- @ui:text\nk = 1\n"}},
      {"not after blank lines", "k = 1\n\n  \t\nz = 2\n", 1, {"k = 1\n", "\n  \t\nz = 2\n"}},
      {"not after a Unicode blank line", "k = 1\n\u3000\u00a0\nz = 2\n", 1, {"k = 1\n", "\u3000\u00a0\nz = 2\n"}},
      {"not after a table initialisation", "-- @ui:text\nconfig.c = config.c or {}\nconfig.c.x = 1\ny\n", 1,
       {"-- @ui:text\nconfig.c = config.c or {}\nconfig.c.x = 1\n", "y\n"}},
      {"carriage returns", "a = 1\r\n\r\nb = 2\r\nc\r\n", 1, {"a = 1\r\n", "\r\nb = 2\r\n", "c\r\n"}},
      {"a comment line ends a step", "-- text\n-- @ui:text\nk = 1\n", 1, {"-- text\n", "-- @ui:text\nk = 1\n"}},
      {"no final line feed", "a = 1\nb = 2", 1, {"a = 1\n", "b = 2"}},
      {"no cut leaves an empty last piece", "a = 1\n", 1, {"a = 1\n"}},
      {"nothing to cut", "-- @ui:text\n-- @ui:text\n\n", 1, {"-- @ui:text\n-- @ui:text\n\n"}},
      {"smaller than a piece", "a = 1\nb = 2\n", 100, {"a = 1\nb = 2\n"}},
      {"empty", "", 1, {""}},
      {"a region that starts mid-line", " x = 1\n-- @ui:text\nk = 1\n", 1, {" x = 1\n", "-- @ui:text\nk = 1\n"}},
  };
  for (const CutCase& c : cases) {
    const std::vector<std::string_view> pieces = cut_region(c.region, c.size);
    EXPECT_EQ(strings(pieces), c.pieces) << c.name;
    // The pieces are the region, in order and without a gap.
    std::string joined;
    for (std::string_view piece : pieces) joined += piece;
    EXPECT_EQ(joined, c.region) << c.name;
  }
}

TEST(PlanPieces, WalksOnThreadsOnlyWhatIsWorthIt) {
  std::string region;
  // Each repeat is 12 + 13 = 25 bytes, so the region is 25,000 bytes. Cuts can fall only after the
  // assignment lines, so pieces of 1000 bytes (40 repeats) give exactly 25.
  for (int i = 0; i < 1000; ++i) region += "-- @ui:text\nconfig.a = 1\n";
  // Only blank lines, so no line can end a piece.
  const std::string uncuttable(2000, '\n');
  std::string long_run = "a = 1\n";
  // The one possible cut, after "a = 1\n", leaves a second piece of about 480,000 bytes. The test
  // expects no plan at all rather than that piece.
  for (int i = 0; i < 40000; ++i) long_run += "-- @ui:text\n";  // 480,000 bytes with no cut
  long_run += "b = 2\n";

  struct Case {
    const char* name;
    std::string_view region;
    ScanThreads options;
    std::size_t pieces;  // 0: walked on one thread
  };
  // "one piece" and the SIZE_MAX case both ask for a piece as large as the region or larger. The
  // test expects an empty plan for both, the same as a region that cannot be cut.
  const Case cases[] = {
      {"cut into pieces", region, {.threads = 2, .parallel_from = 0, .piece_bytes = 1000}, 25},
      {"a region from the threshold on", region, {.threads = 2, .parallel_from = region.size(), .piece_bytes = 1000},
       25},
      {"below the threshold", region, {.threads = 2, .parallel_from = region.size() + 1, .piece_bytes = 1000}, 0},
      {"one thread", region, {.threads = 1, .parallel_from = 0, .piece_bytes = 1000}, 0},
      {"one piece", region, {.threads = 2, .parallel_from = 0, .piece_bytes = region.size()}, 0},
      {"no cut", uncuttable, {.threads = 2, .parallel_from = 0, .piece_bytes = 1}, 0},
      {"a piece too long to make ahead", long_run, {.threads = 2, .parallel_from = 0, .piece_bytes = 1}, 0},
      {"a piece size as large as can be", region, {.threads = 2, .parallel_from = 0, .piece_bytes = SIZE_MAX}, 0},
  };
  for (const Case& c : cases) {
    const Pieces pieces = plan_pieces(c.region, c.options);
    EXPECT_EQ(pieces.texts.size(), c.pieces) << c.name;
    // An empty plan means the caller's single walk, so its thread count is not checked.
    if (c.pieces != 0) {
      EXPECT_EQ(pieces.threads, c.options.threads) << c.name;
    }
  }
  // By default, one thread per processor, never more than four.
  const Pieces by_default = plan_pieces(region, {.parallel_from = 0, .piece_bytes = 1000});
  // On a single processor the default may be one thread, so the bounds are checked only where
  // there are more.
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GE(by_default.threads, 2u);
    EXPECT_LE(by_default.threads, 4u);
  }
}

// Piece i is the first i % 7 bytes of one static string, so piece 9 is "xx". Because the string is
// static, the views stay valid after the function returns.
Pieces numbered_pieces(std::size_t count, std::size_t threads) {
  static const std::string text(1000, 'x');
  Pieces pieces{.texts = {}, .threads = threads};
  for (std::size_t i = 0; i < count; ++i) pieces.texts.emplace_back(text.data(), i % 7);
  return pieces;
}

// Pieces made on any number of threads (one: no helper, as when none can
// start) and any window come out in order, each once, in whole texts.
TEST(MakePiecesInOrder, HandsOverEveryTextInOrder) {
  for (std::size_t threads : {1, 2, 4}) {
    for (std::size_t window : {1, 2, 5}) {
      const Pieces pieces = numbered_pieces(60, threads);
      std::string handed;
      std::string expected;
      // Each piece's text is its index, its bytes and a ';', so piece 8 gives "8x;". Any
      // reordering, loss or repeat therefore shows in the joined string.
      for (std::size_t i = 0; i < 60; ++i) expected += std::to_string(i) + std::string(pieces.texts[i]) + ";";
      make_pieces_in_order(
          pieces, window,
          [&](std::size_t i, std::string& out) {
            // Buffers are reused from earlier pieces, so this checks that each one comes back
            // cleared.
            EXPECT_TRUE(out.empty());
            // Uneven work, so later pieces are often ready first.
            if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            out += std::to_string(i) + std::string(pieces.texts[i]) + ";";
          },
          [&](std::string_view text) { handed += text; });
      EXPECT_EQ(handed, expected) << threads << " threads, window " << window;
    }
  }
}

// An exception in any maker, or in the taker, ends the run (no thread left
// waiting) and reaches the caller; nothing is handed over after it.
TEST(MakePiecesInOrder, AnExceptionReachesTheCaller) {
  for (std::size_t threads : {1, 2, 4}) {
    // The failing piece is the first, one in the middle and the last.
    for (std::size_t failing : {0, 7, 59}) {
      const Pieces pieces = numbered_pieces(60, threads);
      std::size_t handed = 0;
      EXPECT_THROW(make_pieces_in_order(
                       pieces, 3,
                       [&](std::size_t i, std::string& out) {
                         if (i == failing) throw std::bad_alloc();
                         out = std::to_string(i);
                       },
                       [&](std::string_view text) {
                         EXPECT_EQ(text, std::to_string(handed));
                         ++handed;
                       }),
                   std::bad_alloc);
      // Pieces from the failing one on are never handed over; earlier ones may or may not have
      // been when the exception came.
      EXPECT_LE(handed, failing);

      std::size_t taken = 0;
      EXPECT_THROW(make_pieces_in_order(
                       pieces, 3, [&](std::size_t i, std::string& out) { out = std::to_string(i); },
                       [&](std::string_view) {
                         if (taken++ == failing) throw std::runtime_error("write failed");
                       }),
                   std::runtime_error);
      // The taker was called exactly failing + 1 times, the last call throwing, so nothing was
      // handed over after the exception.
      EXPECT_EQ(taken, failing + 1);
    }
  }
}

TEST(RunPieces, RunsEveryPieceOnceAndRethrows) {
  for (std::size_t threads : {1, 2, 4}) {
    const Pieces pieces = numbered_pieces(100, threads);
    // Atomic, because tasks on several threads bump the counts at once.
    std::vector<std::atomic<int>> runs(100);
    run_pieces(pieces, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;

    std::atomic<std::size_t> after{0};
    EXPECT_THROW(run_pieces(pieces,
                            [&](std::size_t i) {
                              if (i == 3) throw std::bad_alloc();
                              ++after;
                            }),
                 std::bad_alloc);
    // Piece 3 throws, so at most 99 others can finish. The test only requires that not every piece
    // counted.
    EXPECT_LT(after.load(), 100u);
  }
}

}  // namespace
}  // namespace dialsmith_core::parser::scan
