// The configuration scanner (contract in scanner.h). One pass over the text
// with views into it; an entry copies only the four texts it owns.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "scan_pieces.h"
#include "scan_walk.h"

namespace dialsmith_core::parser {

using namespace scan;

namespace {

// Fills `entry` from a site and its annotation; the texts reuse the
// entry's storage.
void fill(ConfigEntry& entry, std::string_view text, const Site& site, ast::Annotation&& annotation) {
  // The assign calls keep the entry's existing capacity, which for_each_annotation relies on when
  // it reuses one entry. The site's views must point into `text`: if the value starts 40 bytes
  // into it, value_offset is 40, and a value of "1" gives value_length 1.
  entry.key.assign(site.key);
  entry.value.assign(site.value);
  entry.annotation = std::move(annotation);
  entry.decorator.assign(site.decorator);
  entry.line = site.line;
  entry.decorator_line = site.decorator_line;
  entry.value_offset = static_cast<std::size_t>(site.value.data() - text.data());
  entry.value_length = site.value.size();
}

// Only DecoratorFailed reads `error`, and it needs a non-null one. The other kinds have fixed
// messages, and a value outside the enum gets an empty string.
std::string problem_message(ScanProblem::Kind kind, const DialsmithError* error) {
  switch (kind) {
    case ScanProblem::Kind::DecoratorFailed:
      return error->message();
    case ScanProblem::Kind::NoAssignment:
      return "No assignment follows this decorator before the end of the tuner region";
    case ScanProblem::Kind::FollowedByDecorator:
      return "The line below this decorator is another decorator, not an assignment";
    case ScanProblem::Kind::NotAnAssignment:
      return "The line below this decorator is not an assignment written 'key = value'";
  }
  return {};
}

}  // namespace

// Decorators that fail to parse are logged and skipped, and pairing problems are ignored. So only
// a missing or misplaced marker makes this fail. The logger is looked up on the first warning
// only.
Result<std::vector<ConfigEntry>> parse_annotations(std::string_view text) {
  std::shared_ptr<spdlog::logger> logger;
  std::vector<ConfigEntry> entries;
  auto walked = walk(
      text,
      [&](const Site& site) {
        auto annotation = parse_decorator_line(site.decorator);
        if (!annotation) return warn_failed(logger, site.decorator, annotation.error());
        fill(entries.emplace_back(), text, site, std::move(*annotation));
      },
      ignore_problem);
  if (!walked) return fail(std::move(walked.error()));
  return entries;
}

// One entry is refilled for every site, so on_entry must copy whatever it keeps beyond the call.
// The count is of entries handed over, not of decorators seen.
Result<std::size_t> for_each_annotation(std::string_view text, const std::function<void(const ConfigEntry&)>& on_entry,
                                        Problems problems) {
  std::shared_ptr<spdlog::logger> logger;
  ConfigEntry entry;
  std::size_t count = 0;
  auto walked = walk(
      text,
      [&](const Site& site) {
        auto annotation = parse_decorator_line(site.decorator);
        if (!annotation) {
          if (problems == Problems::Warn) warn_failed(logger, site.decorator, annotation.error());
          return;
        }
        fill(entry, text, site, std::move(*annotation));
        ++count;
        on_entry(entry);
      },
      ignore_problem);
  if (!walked) return fail(std::move(walked.error()));
  return count;
}

// Both paths count each site through count_decorator. Pieces are used only when plan_pieces
// returns some. The single walk numbers lines from the region's first line, as a walk over the
// whole text would.
Result<ScanCounts> count_annotations(std::string_view text, const ScanThreads& threads) {
  auto region = find_region(text);
  if (!region) return fail(std::move(region.error()));
  if (const Pieces pieces = plan_pieces(region->text, threads); !pieces.texts.empty()) {
    return total_counts(count_pieces(pieces));
  }
  std::shared_ptr<spdlog::logger> logger;
  ScanCounts counts;
  Lines lines(region->text, region->first_line);
  walk_lines(lines, [&](const Site& site) { count_decorator(counts, logger, site.decorator); }, ignore_problem);
  return counts;
}

// Parse failures and pairing problems go into one list in the order the walk meets them. A
// decorator with no assignment ends the walk, so it is the last problem recorded.
Result<ScanResult> scan_annotations(std::string_view text) {
  ScanResult result;
  auto on_problem = [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator,
                        const DialsmithError* error) {
    result.problems.push_back(ScanProblem{
        .kind = kind, .line = line, .decorator = std::string(decorator), .message = problem_message(kind, error)});
  };
  auto walked = walk(
      text,
      [&](const Site& site) {
        auto annotation = parse_decorator_line(site.decorator);
        if (!annotation) {
          on_problem(ScanProblem::Kind::DecoratorFailed, site.decorator_line, site.decorator, &annotation.error());
          return;
        }
        fill(result.entries.emplace_back(), text, site, std::move(*annotation));
      },
      on_problem);
  if (!walked) return fail(std::move(walked.error()));
  return result;
}

// walk_lines passes a null error with every problem it reports, so dropping the pointer loses
// nothing.
Result<void> for_each_site(
    std::string_view text, const std::function<void(const DecoratorSite&)>& on_site,
    const std::function<void(ScanProblem::Kind, std::size_t line, std::string_view decorator)>& on_problem) {
  return walk(
      text, on_site,
      [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator, const DialsmithError*) {
        on_problem(kind, line, decorator);
      });
}

// The site must come from a walk over this same text, because fill measures value_offset from
// text.data().
Result<ConfigEntry> entry_of_site(std::string_view text, const DecoratorSite& site) {
  auto annotation = parse_decorator_line(site.decorator);
  if (!annotation) return fail(std::move(annotation.error()));
  ConfigEntry entry;
  fill(entry, text, site, std::move(*annotation));
  return entry;
}

std::string scan_problem_message(ScanProblem::Kind kind, const DialsmithError* error) {
  // Returns an empty string rather than letting problem_message dereference a null error.
  if (kind == ScanProblem::Kind::DecoratorFailed && error == nullptr) return {};
  return problem_message(kind, error);
}

// Walks the whole text without looking for markers. For "not an assignment" and "followed by a
// decorator", find_candidate has already consumed the line below, so lines.number() is that line's
// number. After "no assignment" the walk has reached the end of the text, so that case reports
// nothing.
void for_each_paired_line(std::string_view text, const std::function<void(std::size_t line)>& on_line) {
  // Line numbers count from the start of the text; a byte-order mark belongs to line 1.
  scan::Lines lines(text, 1);
  scan::walk_lines(
      lines, [&](const DecoratorSite& site) { on_line(site.line); },
      [&](ScanProblem::Kind kind, std::size_t, std::string_view, const DialsmithError*) {
        // A decorator whose line below is no assignment still pairs with that line.
        if (kind != ScanProblem::Kind::NoAssignment) on_line(lines.number());
      });
}

}  // namespace dialsmith_core::parser
