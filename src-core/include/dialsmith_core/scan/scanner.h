// The configuration scanner: finds the annotated settings of a WezTerm
// configuration file.
//
// Contract:
//   - The tunable region lies between the first "-- <<TUNER-START>>" and the
//     first "-- <<TUNER-END>>" of the text; a missing or misplaced marker is
//     the only failure (a Config error). Nothing outside the region is read.
//   - Inside it, each decorator line ("-- @ui:...") pairs with the first line
//     below it that is neither blank nor a table initialisation
//     (`config.colors = config.colors or {}`); that line is split at its first
//     " = " into key and value text. Lines are split at line feeds; a carriage
//     return before the feed belongs to no line.
//   - An entry owns its four texts (key and value trimmed as written, the
//     parsed annotation, the trimmed decorator text) and says where it came
//     from: the 1-based lines of its assignment and of its decorator, and the
//     byte span of its value text. Spans and line numbers index the original
//     bytes of the whole text given to the scan (a byte-order mark included),
//     so `text.substr(value_offset, value_length) == value` always holds.
//   - Entries come in the order of their decorators. A decorator that fails
//     to parse, or that no assignment follows, yields no entry: it becomes a
//     `ScanProblem` (`scan_annotations`) or, for a parse failure, a warning
//     event of target dialsmith_core::parser (`parse_annotations`).
//   - The scan keeps no state between calls and touches nothing shared but the
//     logging facility.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/base/error.h"

namespace dialsmith_core::json {
class JsonWriter;
}

namespace dialsmith_core::parser {

inline constexpr std::string_view TUNER_START_MARKER = "-- <<TUNER-START>>";
inline constexpr std::string_view TUNER_END_MARKER = "-- <<TUNER-END>>";

// One annotated setting.
struct ConfigEntry {
  std::string key;
  std::string value;
  ast::Annotation annotation;
  std::string decorator;
  // Where it came from (see the contract above).
  std::size_t line = 0;            // the assignment's line, 1-based
  std::size_t decorator_line = 0;  // the decorator's line, 1-based
  std::size_t value_offset = 0;    // byte offset of `value` in the text
  std::size_t value_length = 0;    // its length in bytes
};

// A decorator the scan could not turn into an entry.
struct ScanProblem {
  enum class Kind {
    DecoratorFailed,      // the decorator did not parse; `message` is the error's text
    NoAssignment,         // the region ends before any line follows the decorator
    FollowedByDecorator,  // the line below is another decorator, with no " = " in it
    NotAnAssignment,      // the line below has no " = "
  };
  Kind kind;
  std::size_t line = 0;  // the decorator's line, 1-based
  std::string decorator;
  std::string message;
};

// Entries and problems of one scan.
struct ScanResult {
  std::vector<ConfigEntry> entries;
  std::vector<ScanProblem> problems;
};

// The entries of the region; a decorator that fails to parse becomes a
// warning event and is skipped.
Result<std::vector<ConfigEntry>> parse_annotations(std::string_view text);

// The same scan, silent: every decorator that yields no entry is reported as
// a problem instead of a log event.
Result<ScanResult> scan_annotations(std::string_view text);

// What a streaming scan does with a decorator that fails to parse.
enum class Problems { Warn, Ignore };

// The scan of `parse_annotations` as a stream: `on_entry` gets each entry as
// soon as it is made, and the scan holds only that one, so memory stays that
// of the text. The entry is valid during the call only (its storage is reused
// for the next). Returns the number of entries, or the scan's error before
// any call. A failing decorator warns as in `parse_annotations`, or is passed
// over silently with `Problems::Ignore` (for a second walk over a text whose
// warnings were given already).
Result<std::size_t> for_each_annotation(std::string_view text,
                                        const std::function<void(const ConfigEntry&)>& on_entry,
                                        Problems problems = Problems::Warn);

// How many decorators of a scan gave an entry and how many failed to parse.
struct ScanCounts {
  std::size_t entries = 0;
  std::size_t failed = 0;  // the DecoratorFailed problems of scan_annotations
};

// How the counting and JSON scans below share a large text between threads.
// A tuner region of at least `parallel_from` bytes is cut into pieces of
// about `piece_bytes`, at lines where a walk over the whole region is
// between two decorators, and the pieces are walked on up to `threads`
// threads (0: one per processor, at most 4). Counts, warnings and text are
// those of one walk on one thread, in the same order, and the warnings and
// every callback come from the caller's thread. A region that cannot be cut
// into pieces that small is walked on one thread.
struct ScanThreads {
  std::size_t threads = 0;
  std::size_t parallel_from = 1024 * 1024;
  std::size_t piece_bytes = 64 * 1024;
};

// The counts of the scan `parse_annotations` makes, with the same warnings
// and errors, without building any entry: the decorators are only checked
// (see check_decorator_line).
Result<ScanCounts> count_annotations(std::string_view text, const ScanThreads& threads = {});

// A decorator with the assignment below it, before its annotation is parsed:
// views into the scanned text, valid as long as that text is.
struct DecoratorSite {
  std::string_view decorator;  // trimmed
  std::size_t decorator_line = 0;
  std::string_view key;    // trimmed
  std::string_view value;  // trimmed; it starts `value.data() - text.data()` bytes into the text
  std::size_t line = 0;    // the assignment's line
};

// The walk under every scan, for a caller that keeps only part of what it
// finds and makes entries later (`entry_of_site`). `on_site` gets each
// decorator that has an assignment below it, its annotation not parsed (so a
// site may still fail as DecoratorFailed); `on_problem` gets each other
// decorator: its kind (NoAssignment, FollowedByDecorator, NotAnAssignment),
// line and trimmed text. Both come in line order. Nothing is held between
// calls. Returns the scan's error before any call.
Result<void> for_each_site(
    std::string_view text, const std::function<void(const DecoratorSite&)>& on_site,
    const std::function<void(ScanProblem::Kind, std::size_t line, std::string_view decorator)>& on_problem);

// The lines that decorators anywhere in `text` apply to, paired as the scan
// pairs them (the first line below a decorator that is neither blank nor a
// table initialisation), in line order, with or without markers.
void for_each_paired_line(std::string_view text, const std::function<void(std::size_t line)>& on_line);

// The entry a scan makes of a site found in `text` (by `for_each_site`
// over the same text), or its decorator's parse error.
Result<ConfigEntry> entry_of_site(std::string_view text, const DecoratorSite& site);

// The `message` of a ScanProblem of `kind`; a DecoratorFailed problem has
// the text of its parse error, `error`.
std::string scan_problem_message(ScanProblem::Kind kind, const DialsmithError* error = nullptr);

// Writes the JSON form: {"key", "value", "annotation", "decorator"}.
void write_json(json::JsonWriter& writer, const ConfigEntry& entry);
// The pretty JSON array of entries ("[]" when empty), without a final line break.
std::string to_json_string(const std::vector<ConfigEntry>& entries);
// The same text handed to `write` in pieces of whole entries, so a long list
// never holds its whole JSON text in memory.
void write_json_array(const std::vector<ConfigEntry>& entries, const std::function<void(std::string_view)>& write);
// The same text for the entries of a scan of `text`, made as the scan goes:
// `write_json_array(*parse_annotations(text), write)` without holding the
// entries. Failing decorators are passed over silently. Returns the number
// of entries, or the scan's error with nothing written.
Result<std::size_t> write_json_annotations(std::string_view text, const std::function<void(std::string_view)>& write);

// The counts of `count_annotations` (with its warnings), handed to
// `on_counts`, then the text of `write_json_annotations`, handed to `write`:
// a count printed above the entries. The JSON of the first entries is made
// while counting, up to 1 MiB, so a text whose JSON fits is walked once;
// the rest comes from a second walk as it goes. A region walked on several
// threads (see ScanThreads) is counted first, then its pieces' JSON is made
// a few pieces ahead of the one being written. Returns the counts, or the
// scan's error with neither callback called.
Result<ScanCounts> write_counted_json_annotations(std::string_view text,
                                                  const std::function<void(const ScanCounts&)>& on_counts,
                                                  const std::function<void(std::string_view)>& write,
                                                  const ScanThreads& threads = {});

}  // namespace dialsmith_core::parser
