// The walk under every scan (private to the scanner's files): the tuner
// region, its lines, and the pairing of each decorator with the assignment
// below it. Views into the text only; a walk allocates nothing of its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace spdlog {
class logger;
}

namespace dialsmith_core::parser::scan {

inline constexpr std::string_view kAssignment = " = ";

// ASCII white space at the start of a line is skipped byte by byte; anything
// else goes through the Unicode trim.
inline std::string_view trim_start_fast(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && (static_cast<unsigned char>(line[0]) >= 0x80 || (line[0] >= '\n' && line[0] <= '\r'))) {
    return text::trim_start(line);
  }
  return line;
}

// text::trim_end with the same shortcut at the end of the line.
inline std::string_view trim_end_fast(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  line = line.substr(0, end);
  if (!line.empty() && (static_cast<unsigned char>(line.back()) >= 0x80 || (line.back() >= '\n' && line.back() <= '\r'))) {
    return text::trim_end(line);
  }
  return line;
}

// text::trim, taking ASCII blanks byte by byte.
inline std::string_view trim_fast(std::string_view line) { return trim_end_fast(trim_start_fast(line)); }

// The first line feed of the `size` bytes at `begin`, or null. Most lines
// are short: their first bytes are searched in place, eight at a time,
// before the call to memchr for the rest.
inline const char* find_line_feed(const char* begin, std::size_t size) {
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

// The lines of a text: split at line feeds, a carriage return before the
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
inline bool is_table_initialisation(std::string_view line) {
  return line.ends_with(" or {}") && line.find(" = config.") != std::string_view::npos;
}

// The line a decorator applies to, trimmed: the first one after blank lines
// and then table-initialisation lines (blank lines after those are not skipped).
inline std::optional<std::string_view> find_candidate(Lines& lines) {
  std::optional<std::string_view> line = lines.next();
  while (line && (line = trim_fast(*line))->empty()) line = lines.next();
  while (line && is_table_initialisation(*line)) {
    line = lines.next();
    if (line) line = trim_fast(*line);
  }
  return line;
}

// A decorator with the assignment below it, before its annotation is parsed.
using Site = DecoratorSite;

// The region between the markers, with the number of its first line.
struct Region {
  std::string_view text;
  std::size_t first_line;
};

Result<Region> find_region(std::string_view text);

// A place where a walk can start again: the decorator of a site, which a
// walk reaches between two decorators (its byte offset in the text and its
// line number).
struct Resume {
  std::size_t offset;
  std::size_t line;
};

inline Resume resume_at(std::string_view text, const Site& site) {
  return {static_cast<std::size_t>(site.decorator.data() - text.data()), site.decorator_line};
}

// Walks `lines` to their end: `on_site` gets every decorator that has an
// assignment below it; `on_problem` hears of every other decorator, with its
// line. Neither is called for the other lines.
template <typename OnSite, typename OnProblem>
void walk_lines(Lines& lines, OnSite&& on_site, OnProblem&& on_problem) {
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
}

// One walk over a region found in `text`, or over its rest from `from`.
template <typename OnSite, typename OnProblem>
void walk_region(std::string_view text, const Region& region, OnSite&& on_site, OnProblem&& on_problem,
                 std::optional<Resume> from = std::nullopt) {
  std::string_view rest = region.text;
  std::size_t first_line = region.first_line;
  if (from) {
    rest.remove_prefix(from->offset - static_cast<std::size_t>(rest.data() - text.data()));
    first_line = from->line;
  }
  Lines lines(rest, first_line);
  walk_lines(lines, on_site, on_problem);
}

// One walk over the region of `text`.
template <typename OnSite, typename OnProblem>
Result<void> walk(std::string_view text, OnSite&& on_site, OnProblem&& on_problem) {
  auto region = find_region(text);
  if (!region) return fail(std::move(region.error()));
  walk_region(text, *region, on_site, on_problem);
  return {};
}

inline constexpr auto ignore_problem = [](ScanProblem::Kind, std::size_t, std::string_view, const DialsmithError*) {};

// Logs a decorator that failed to parse (a warning of dialsmith_core::parser);
// `logger` is looked up on the first call.
void warn_failed(std::shared_ptr<spdlog::logger>& logger, std::string_view decorator, const DialsmithError& error);

// Success, or the decorator's parse error: the quick check, then the parser's.
Result<void> check_decorator(std::string_view decorator);

// Counts a decorator as an entry, or as a failure with its warning.
void count_decorator(ScanCounts& counts, std::shared_ptr<spdlog::logger>& logger, std::string_view decorator);

}  // namespace dialsmith_core::parser::scan
