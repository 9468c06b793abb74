// The configuration scanner (contract in scanner.h). One pass over the text
// with views into it; an entry copies only the four texts it owns.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/json/writer.h"
#include "dialsmith_core/log.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/quick_decorator.h"
#include "dialsmith_core/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {

namespace {

constexpr std::string_view kAssignment = " = ";

// ASCII white space at the start of a line is skipped byte by byte; anything
// else goes through the Unicode trim.
std::string_view trim_start_fast(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && (static_cast<unsigned char>(line[0]) >= 0x80 || (line[0] >= '\n' && line[0] <= '\r'))) {
    return text::trim_start(line);
  }
  return line;
}

// text::trim_end with the same shortcut at the end of the line.
std::string_view trim_end_fast(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  line = line.substr(0, end);
  if (!line.empty() && (static_cast<unsigned char>(line.back()) >= 0x80 || (line.back() >= '\n' && line.back() <= '\r'))) {
    return text::trim_end(line);
  }
  return line;
}

// text::trim, taking ASCII blanks byte by byte.
std::string_view trim_fast(std::string_view line) { return trim_end_fast(trim_start_fast(line)); }

// The first line feed of the `size` bytes at `begin`, or null. Most lines
// are short: their first bytes are searched in place, eight at a time,
// before the call to memchr for the rest.
const char* find_line_feed(const char* begin, std::size_t size) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  constexpr std::size_t kInPlace = 128;
  static_assert(std::endian::native == std::endian::little);
  std::size_t i = 0;
  for (const std::size_t limit = std::min(size, kInPlace); i + 8 <= limit; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, begin + i, sizeof word);
    const std::uint64_t x = word ^ ('\n' * ones);
    // The lowest flagged byte is the first line feed (little-endian words).
    if (const std::uint64_t feeds = (x - ones) & ~x & highs; feeds != 0) {
      return begin + i + static_cast<std::size_t>(std::countr_zero(feeds)) / 8;
    }
  }
  return static_cast<const char*>(std::memchr(begin + i, '\n', size - i));
}

// The lines of the region: split at line feeds, a carriage return before the
// line feed dropped. A final line feed does not start another, empty line.
// Each line comes as a view into the text, with its 1-based number; the
// caller trims what it reads.
class Lines {
 public:
  Lines(std::string_view text, std::size_t first_line) : text_(text), number_(first_line - 1) {}

  std::optional<std::string_view> next() {
    if (pos_ >= text_.size()) return std::nullopt;
    const char* begin = text_.data() + pos_;
    const std::size_t rest = text_.size() - pos_;
    const void* feed = find_line_feed(begin, rest);
    std::string_view line;
    if (feed == nullptr) {
      line = std::string_view(begin, rest);
      pos_ = text_.size();
    } else {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - begin);
      line = std::string_view(begin, length);
      pos_ += length + 1;
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    ++number_;
    return line;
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
  return line.ends_with(" or {}") && line.find(" = config.") != std::string_view::npos;
}

// The line a decorator applies to, trimmed: the first one after blank lines
// and then table-initialisation lines (blank lines after those are not skipped).
std::optional<std::string_view> find_candidate(Lines& lines) {
  std::optional<std::string_view> line = lines.next();
  while (line && (line = trim_fast(*line))->empty()) line = lines.next();
  while (line && is_table_initialisation(*line)) {
    line = lines.next();
    if (line) line = trim_fast(*line);
  }
  return line;
}

void warn_failed(std::shared_ptr<spdlog::logger>& logger, std::string_view decorator, const DialsmithError& error) {
  if (!logger) logger = log::logger("dialsmith_core::parser");
  if (logger->should_log(spdlog::level::warn)) {
    logger->warn("Failed to parse decorator '{}': {}", decorator, error.message());
  }
}

// Counts a decorator as an entry, or as a failure with its warning.
void count_decorator(ScanCounts& counts, std::shared_ptr<spdlog::logger>& logger, std::string_view decorator) {
  if (quick_check_decorator_line(decorator)) {
    ++counts.entries;
  } else if (auto checked = check_decorator_line(decorator); checked) {
    ++counts.entries;
  } else {
    ++counts.failed;
    warn_failed(logger, decorator, checked.error());
  }
}

// A decorator with the assignment below it, before its annotation is parsed.
using Site = DecoratorSite;

// The region between the markers, with the number of its first line.
struct Region {
  std::string_view text;
  std::size_t first_line;
};

// The first occurrence of a marker, or npos. The search stops only at the
// marker's first '<' (a rare byte in Lua), where a search for its first
// byte would stop at every "--" of the file.
std::size_t find_marker(std::string_view text, std::string_view marker) {
  constexpr std::size_t kAngle = 3;  // "-- <<"
  static_assert(TUNER_START_MARKER.starts_with("-- <<") && TUNER_END_MARKER.starts_with("-- <<"));
  std::size_t from = kAngle;
  while (from < text.size()) {
    const void* angle = std::memchr(text.data() + from, '<', text.size() - from);
    if (angle == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(angle) - text.data());
    if (text.substr(at - kAngle).starts_with(marker)) return at - kAngle;
    from = at + 1;
  }
  return std::string_view::npos;
}

Result<Region> find_region(std::string_view text) {
  const std::size_t start = find_marker(text, TUNER_START_MARKER);
  if (start == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner start marker found in configuration"));
  }
  const std::size_t end = find_marker(text, TUNER_END_MARKER);
  if (end == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner end marker found in configuration"));
  }
  if (start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));

  // The start marker is 18 bytes and the end marker cannot overlap it, so
  // the region never begins after its end.
  const std::size_t region_start = start + TUNER_START_MARKER.size();
  return Region{
      .text = region_start <= end ? text.substr(region_start, end - region_start) : std::string_view(),
      .first_line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + region_start, '\n')),
  };
}

// A place where a walk can start again: the decorator of a site, which a
// walk reaches between two decorators (its byte offset in the text and its
// line number).
struct Resume {
  std::size_t offset;
  std::size_t line;
};

Resume resume_at(std::string_view text, const Site& site) {
  return {static_cast<std::size_t>(site.decorator.data() - text.data()), site.decorator_line};
}

// One walk over the region, or over its rest from `from`. `on_site` gets
// every decorator that has an assignment below it; `on_problem` hears of
// every other decorator, with its line. Neither is called for the rest, so a
// walk allocates nothing of its own.
template <typename OnSite, typename OnProblem>
Result<void> walk(std::string_view text, OnSite&& on_site, OnProblem&& on_problem,
                  std::optional<Resume> from = std::nullopt) {
  auto region = find_region(text);
  if (!region) return fail(std::move(region.error()));

  std::string_view rest = region->text;
  std::size_t first_line = region->first_line;
  if (from) {
    rest.remove_prefix(from->offset - static_cast<std::size_t>(rest.data() - text.data()));
    first_line = from->line;
  }
  Lines lines(rest, first_line);
  while (auto raw = lines.next()) {
    const std::string_view line = trim_start_fast(*raw);
    if (!line.starts_with(DECORATOR_PREFIX)) continue;
    const std::string_view decorator = trim_end_fast(line);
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
    on_site(Site{
        .decorator = decorator,
        .decorator_line = decorator_line,
        .key = trim_fast(candidate->substr(0, equal)),
        .value = trim_fast(candidate->substr(equal + kAssignment.size())),
        .line = lines.number(),
    });
  }
  return {};
}

// Fills `entry` from a site and its annotation; the texts reuse the
// entry's storage.
void fill(ConfigEntry& entry, std::string_view text, const Site& site, ast::Annotation&& annotation) {
  entry.key.assign(site.key);
  entry.value.assign(site.value);
  entry.annotation = std::move(annotation);
  entry.decorator.assign(site.decorator);
  entry.line = site.line;
  entry.decorator_line = site.decorator_line;
  entry.value_offset = static_cast<std::size_t>(site.value.data() - text.data());
  entry.value_length = site.value.size();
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

auto ignore_problem = [](ScanProblem::Kind, std::size_t, std::string_view, const DialsmithError*) {};

}  // namespace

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

Result<ScanCounts> count_annotations(std::string_view text) {
  std::shared_ptr<spdlog::logger> logger;
  ScanCounts counts;
  auto walked = walk(
      text,
      [&](const Site& site) { count_decorator(counts, logger, site.decorator); },
      ignore_problem);
  if (!walked) return fail(std::move(walked.error()));
  return counts;
}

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

Result<void> for_each_site(
    std::string_view text, const std::function<void(const DecoratorSite&)>& on_site,
    const std::function<void(ScanProblem::Kind, std::size_t line, std::string_view decorator)>& on_problem) {
  return walk(
      text, on_site,
      [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator, const DialsmithError*) {
        on_problem(kind, line, decorator);
      });
}

Result<ConfigEntry> entry_of_site(std::string_view text, const DecoratorSite& site) {
  auto annotation = parse_decorator_line(site.decorator);
  if (!annotation) return fail(std::move(annotation.error()));
  ConfigEntry entry;
  fill(entry, text, site, std::move(*annotation));
  return entry;
}

std::string scan_problem_message(ScanProblem::Kind kind, const DialsmithError* error) {
  if (kind == ScanProblem::Kind::DecoratorFailed && error == nullptr) return {};
  return problem_message(kind, error);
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

namespace {

// Pieces of about this size go to `write`.
constexpr std::size_t kPieceSize = 64 * 1024;

// Writes a JSON array of entries piece by piece; `entries(add)` calls `add`
// with each entry in order.
template <typename Entries>
auto write_json_pieces(const std::function<void(std::string_view)>& write, Entries&& entries) {
  json::JsonWriter writer;
  writer.begin_array();
  auto result = entries([&](const ConfigEntry& entry) {
    write_json(writer, entry);
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  });
  writer.end_array();
  writer.drain(write);
  return result;
}

}  // namespace

void write_json_array(const std::vector<ConfigEntry>& entries, const std::function<void(std::string_view)>& write) {
  write_json_pieces(write, [&](auto&& add) {
    for (const ConfigEntry& entry : entries) add(entry);
    return 0;
  });
}

namespace {

// Appends the JSON of a site's entry as the next element of the array that
// write_json_array writes (one level deep, its annotation two); `first` says
// whether it is the array's first. The quick path writes the annotation from
// the decorator's bytes; the decorators it leaves go through the parser and
// the writer. The parser's error, with `out` unchanged, when the decorator
// fails to parse.
Result<void> append_entry_json(std::string& out, bool first, const Site& site) {
  const std::size_t mark = out.size();
  out += first ? "\n  {\n    \"key\": " : ",\n  {\n    \"key\": ";
  json::append_json_string(out, site.key);
  out += ",\n    \"value\": ";
  json::append_json_string(out, site.value);
  out += ",\n    \"annotation\": ";
  if (!quick_annotation_json(site.decorator, 2, out)) {
    auto annotation = parse_decorator_line(site.decorator);
    if (!annotation) {
      out.resize(mark);
      return fail(std::move(annotation.error()));
    }
    json::JsonWriter writer;
    writer.continue_at(2);
    ast::write_json(writer, *annotation);
    out += writer.str();
  }
  out += ",\n    \"decorator\": ";
  json::append_json_string(out, site.decorator);
  out += "\n  }";
  return {};
}

// The entries of a walk (from `from`, when given) appended to `out` after
// `count` earlier ones, handed to `write` in pieces; failing decorators are
// passed over. Returns the new count.
Result<std::size_t> write_entries(std::string_view text, std::string& out, std::size_t count,
                                  const std::function<void(std::string_view)>& write,
                                  std::optional<Resume> from = std::nullopt) {
  auto walked = walk(
      text,
      [&](const Site& site) {
        if (!append_entry_json(out, count == 0, site)) return;
        ++count;
        if (out.size() >= kPieceSize) {
          write(out);
          out.clear();
        }
      },
      ignore_problem, from);
  if (!walked) return fail(std::move(walked.error()));
  return count;
}

void close_array(std::string& out, std::size_t count) { out += count > 0 ? "\n]" : "]"; }

}  // namespace

Result<std::size_t> write_json_annotations(std::string_view text, const std::function<void(std::string_view)>& write) {
  // The markers are checked first, so a text without them writes nothing.
  if (auto region = find_region(text); !region) return fail(std::move(region.error()));
  std::string out = "[";
  auto count = write_entries(text, out, 0, write);
  if (!count) return fail(std::move(count.error()));
  close_array(out, *count);
  write(out);
  return *count;
}

Result<ScanCounts> write_counted_json_annotations(std::string_view text,
                                                  const std::function<void(const ScanCounts&)>& on_counts,
                                                  const std::function<void(std::string_view)>& write) {
  // The first entries' JSON is made while counting, up to the budget; the
  // walk goes on counting only, and remembers where the first entry it did
  // not write begins. Room for the budget is asked for once, so the text
  // seldom moves while it grows (untouched room costs no memory).
  // A budget that stays in the caches: past it, writing into fresh memory
  // costs more than the second walk saves.
  constexpr std::size_t kBudget = 1024 * 1024;
  constexpr std::size_t kLongDecorator = 64 * 1024;  // written by the second walk, piece by piece
  std::string head = "[";
  head.reserve(std::min(kBudget, 64 + 8 * text.size()) + kLongDecorator * 8);
  // Room enough for any entry's JSON written through the quick path.
  auto fits = [&](const Site& site) {
    const std::size_t room = 1024 + 8 * (site.decorator.size() + site.key.size() + site.value.size());
    return head.size() < kBudget && site.decorator.size() <= kLongDecorator && head.size() + room <= head.capacity();
  };
  std::optional<Resume> rest;
  std::size_t written = 0;
  std::shared_ptr<spdlog::logger> logger;
  ScanCounts counts;
  auto walked = walk(
      text,
      [&](const Site& site) {
        if (!rest && !fits(site)) rest = resume_at(text, site);
        if (rest) {
          count_decorator(counts, logger, site.decorator);
        } else if (auto appended = append_entry_json(head, written == 0, site); appended) {
          ++written;
          ++counts.entries;
        } else {
          ++counts.failed;
          warn_failed(logger, site.decorator, appended.error());
        }
      },
      ignore_problem);
  if (!walked) return fail(std::move(walked.error()));

  on_counts(counts);
  if (rest) {
    // The rest goes on from the text made so far: it is handed over with the
    // first piece of the second walk, as one walk would.
    auto count = write_entries(text, head, written, write, rest);
    if (!count) return fail(std::move(count.error()));
    written = *count;
  }
  close_array(head, written);
  write(head);
  return counts;
}

std::string to_json_string(const std::vector<ConfigEntry>& entries) {
  std::string text;
  write_json_array(entries, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace dialsmith_core::parser
