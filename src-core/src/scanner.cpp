// The configuration scanner (contract in scanner.h). One pass over the text
// with views into it; an entry copies only the four texts it owns.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/json/writer.h"
#include "dialsmith_core/log.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {

namespace {

constexpr std::string_view kAssignment = " = ";

// The lines of the region: split at line feeds, a carriage return before the
// line feed dropped. A final line feed does not start another, empty line.
// Each line comes trimmed, as a view into the text, with its 1-based number.
class Lines {
 public:
  Lines(std::string_view text, std::size_t first_line) : text_(text), number_(first_line - 1) {}

  std::optional<std::string_view> next() {
    if (pos_ >= text_.size()) return std::nullopt;
    std::string_view line;
    const std::size_t feed = text_.find('\n', pos_);
    if (feed == std::string_view::npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
    } else {
      line = text_.substr(pos_, feed - pos_);
      pos_ = feed + 1;
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    ++number_;
    return text::trim(line);
  }

  // The number of the line `next` returned last.
  std::size_t number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_;
};

// Lines such as `config.colors = config.colors or {}`, which prepare a table
// for the assignment below them.
bool is_table_initialisation(std::string_view line) {
  return line.find(" = config.") != std::string_view::npos && line.ends_with(" or {}");
}

// The line a decorator applies to: the first one after blank lines and then
// table-initialisation lines (blank lines after those are not skipped).
std::optional<std::string_view> find_candidate(Lines& lines) {
  std::optional<std::string_view> line = lines.next();
  while (line && line->empty()) line = lines.next();
  while (line && is_table_initialisation(*line)) line = lines.next();
  return line;
}

void warn_failed(std::shared_ptr<spdlog::logger>& logger, std::string_view decorator, const DialsmithError& error) {
  if (!logger) logger = log::logger("dialsmith_core::parser");
  if (logger->should_log(spdlog::level::warn)) {
    logger->warn("Failed to parse decorator '{}': {}", decorator, error.message());
  }
}

// One walk over the region. `on_problem` hears of every decorator that yields
// no entry, with its line; it is called only for those, so a scan that
// ignores problems allocates nothing for them.
template <typename OnProblem>
Result<std::vector<ConfigEntry>> scan(std::string_view text, OnProblem&& on_problem) {
  const std::size_t start = text.find(TUNER_START_MARKER);
  if (start == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner start marker found in configuration"));
  }
  const std::size_t end = text.find(TUNER_END_MARKER);
  if (end == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner end marker found in configuration"));
  }
  if (start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));

  // The start marker is 18 bytes and the end marker cannot overlap it, so
  // the region never begins after its end.
  const std::size_t region_start = start + TUNER_START_MARKER.size();
  const std::string_view region =
      region_start <= end ? text.substr(region_start, end - region_start) : std::string_view();
  const std::size_t first_line =
      1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + region_start, '\n'));

  std::vector<ConfigEntry> entries;
  Lines lines(region, first_line);
  while (auto line = lines.next()) {
    if (!line->starts_with(DECORATOR_PREFIX)) continue;
    const std::string_view decorator = *line;
    const std::size_t decorator_line = lines.number();

    // The candidate is consumed here, so it is never scanned as a decorator.
    const std::optional<std::string_view> candidate = find_candidate(lines);
    if (!candidate) {
      on_problem(ScanProblem::Kind::NoAssignment, decorator_line, decorator, nullptr);
      break;
    }
    const std::size_t equal = candidate->find(kAssignment);
    if (equal == std::string_view::npos) {
      on_problem(candidate->starts_with(DECORATOR_PREFIX) ? ScanProblem::Kind::FollowedByDecorator
                                                          : ScanProblem::Kind::NotAnAssignment,
                 decorator_line, decorator, nullptr);
      continue;
    }

    auto annotation = parse_decorator_line(decorator);
    if (!annotation) {
      on_problem(ScanProblem::Kind::DecoratorFailed, decorator_line, decorator, &annotation.error());
      continue;
    }
    const std::string_view value = text::trim(candidate->substr(equal + kAssignment.size()));
    entries.push_back(ConfigEntry{
        .key = std::string(text::trim(candidate->substr(0, equal))),
        .value = std::string(value),
        .annotation = std::move(*annotation),
        .decorator = std::string(decorator),
        .line = lines.number(),
        .decorator_line = decorator_line,
        .value_offset = static_cast<std::size_t>(value.data() - text.data()),
        .value_length = value.size(),
    });
  }
  return entries;
}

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

Result<std::vector<ConfigEntry>> parse_annotations(std::string_view text) {
  std::shared_ptr<spdlog::logger> logger;
  return scan(text, [&](ScanProblem::Kind kind, std::size_t, std::string_view decorator, const DialsmithError* error) {
    if (kind == ScanProblem::Kind::DecoratorFailed) warn_failed(logger, decorator, *error);
  });
}

Result<ScanResult> scan_annotations(std::string_view text) {
  ScanResult result;
  auto entries =
      scan(text, [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator, const DialsmithError* error) {
        result.problems.push_back(ScanProblem{
            .kind = kind, .line = line, .decorator = std::string(decorator), .message = problem_message(kind, error)});
      });
  if (!entries) return fail(std::move(entries.error()));
  result.entries = std::move(*entries);
  return result;
}

void write_json(json::JsonWriter& writer, const ConfigEntry& entry) {
  writer.begin_object();
  writer.key("key");
  writer.string(entry.key);
  writer.key("value");
  writer.string(entry.value);
  writer.key("annotation");
  ast::write_json(writer, entry.annotation);
  writer.key("decorator");
  writer.string(entry.decorator);
  writer.end_object();
}

void write_json_array(const std::vector<ConfigEntry>& entries, const std::function<void(std::string_view)>& write) {
  constexpr std::size_t kPieceSize = 64 * 1024;
  json::JsonWriter writer;
  writer.begin_array();
  for (const ConfigEntry& entry : entries) {
    write_json(writer, entry);
    if (writer.str().size() >= kPieceSize) write(writer.take());
  }
  writer.end_array();
  write(writer.take());
}

std::string to_json_string(const std::vector<ConfigEntry>& entries) {
  std::string text;
  write_json_array(entries, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace dialsmith_core::parser
