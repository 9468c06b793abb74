// The configuration scanner: finds the tuner region of a configuration file,
// pairs each decorator line with the assignment below it and parses the
// decorator. One pass over the text with views into it; an entry copies only
// the four texts it owns.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/json/writer.h"
#include "dialsmith_core/log.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {

namespace {

constexpr std::string_view kStartMarker = "-- <<TUNER-START>>";
constexpr std::string_view kEndMarker = "-- <<TUNER-END>>";
constexpr std::string_view kDecoratorPrefix = "-- @ui:";
constexpr std::string_view kAssignment = " = ";

// The lines of the region: split at line feeds, a carriage return before the
// line feed dropped. A final line feed does not start another, empty line.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // The next line, trimmed.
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
    return text::trim(line);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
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

}  // namespace

Result<std::vector<ConfigEntry>> parse_annotations(std::string_view text) {
  const std::size_t start = text.find(kStartMarker);
  if (start == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner start marker found in configuration"));
  }
  const std::size_t end = text.find(kEndMarker);
  if (end == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner end marker found in configuration"));
  }
  if (start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));

  // The start marker is 18 bytes and the end marker cannot overlap it, so
  // the region never begins after its end.
  const std::size_t region_start = start + kStartMarker.size();
  const std::string_view region =
      region_start <= end ? text.substr(region_start, end - region_start) : std::string_view();

  std::vector<ConfigEntry> entries;
  std::shared_ptr<spdlog::logger> logger;
  Lines lines(region);
  while (auto line = lines.next()) {
    if (!line->starts_with(kDecoratorPrefix)) continue;
    const std::string_view decorator = *line;

    // The candidate is consumed here, so it is never scanned as a decorator.
    const std::optional<std::string_view> candidate = find_candidate(lines);
    if (!candidate) break;
    const std::size_t equal = candidate->find(kAssignment);
    if (equal == std::string_view::npos) continue;

    auto annotation = parse_decorator_line(decorator);
    if (!annotation) {
      warn_failed(logger, decorator, annotation.error());
      continue;
    }
    entries.push_back(ConfigEntry{
        .key = std::string(text::trim(candidate->substr(0, equal))),
        .value = std::string(text::trim(candidate->substr(equal + kAssignment.size()))),
        .annotation = std::move(*annotation),
        .decorator = std::string(decorator),
    });
  }
  return entries;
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
