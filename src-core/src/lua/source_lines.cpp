/*
 * Splits source text into numbered lines and follows Lua's lexical state from line to line.
 * `SourceLines` steps through the text once, after any UTF-8 byte order mark. Each line records
 * its number, its start offset, its content without the terminator, and its ending ("\n" or
 * "\r\n"). `LuaTracker::feed` takes one line per call and keeps state between calls: an open
 * quote, an open long-bracket level and a stack of open brackets. Lines must therefore be fed in
 * order.
 */
#include "dialsmith_core/lua/source_lines.h"

namespace dialsmith_core::lua {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The level of a long bracket "[==[" opening at `at`, or -1.
int long_bracket_level(std::string_view s, std::size_t at) {
  // Returns -1 for anything that is not an opener, such as "[=x"; "[==[" gives 2.
  if (at >= s.size() || s[at] != '[') return -1;
  std::size_t i = at + 1;
  while (i < s.size() && s[i] == '=') ++i;
  // The level is the count of '=' between the two brackets, so "[[" is level 0.
  if (i < s.size() && s[i] == '[') return static_cast<int>(i - at - 1);
  return -1;
}

// closing_bracket(2) is "]==]": level + 2 characters, with the two ends turned into ']'.
std::string closing_bracket(int level) {
  std::string out(static_cast<std::size_t>(level) + 2, '=');
  out.front() = ']';
  out.back() = ']';
  return out;
}

}  // namespace

// Skipping the mark only moves the start, so each line's `begin` is still an offset into the full
// text.
SourceLines::SourceLines(std::string_view text)
    : text_(text), pos_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

std::optional<SourceLine> SourceLines::next() {
  // A text ending in '\n' yields no empty last line, and an empty text yields no lines.
  if (pos_ >= text_.size()) return std::nullopt;
  const std::size_t feed = text_.find('\n', pos_);
  SourceLine line{.number = ++number_, .begin = pos_, .content = {}, .ending = {}};
  if (feed == std::string_view::npos) {
    line.content = text_.substr(pos_);
    pos_ = text_.size();
  } else {
    line.content = text_.substr(pos_, feed - pos_);
    line.ending = text_.substr(feed, 1);
    // A "\r\n" ending takes both bytes; a lone '\r' elsewhere stays in the content.
    if (line.content.ends_with('\r')) {
      line.content.remove_suffix(1);
      line.ending = text_.substr(feed - 1, 2);
    }
    pos_ = feed + 1;
  }
  return line;
}

std::vector<SourceLine> split_lines(std::string_view text) {
  std::vector<SourceLine> lines;
  SourceLines reader(text);
  while (std::optional<SourceLine> line = reader.next()) lines.push_back(*line);
  return lines;
}

// Scans from `i`, just after the opening quote, and returns the index past the closing quote. It
// returns at least `s.size()` when the line ends first. Without a trailing backslash or "\z", an
// unclosed string leaves `quote_` at zero, so the next line starts outside it.
std::size_t LuaTracker::skip_quoted(std::string_view s, std::size_t i, char quote) {
  // Cleared first, so the string is carried to the next line only through the two cases below.
  quote_ = 0;
  while (i < s.size() && s[i] != quote) {
    if (s[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 == s.size()) {
      quote_ = quote;  // a backslash before the line end: the string goes on
      return s.size();
    }
    if (s[i + 1] == 'z') {
      // "\z" skips the blanks that follow, line ends included.
      i += 2;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      // A "\z" whose blanks reach the line end keeps the string open for the next line.
      if (i == s.size()) quote_ = quote;
      continue;
    }
    // Skips the escaped character, so an escaped quote does not end the string.
    i += 2;
  }
  return i + 1;
}

LuaTracker::LineEnd LuaTracker::feed(std::string_view s) {
  const std::size_t depth_before = open_.size();
  std::size_t lowest = depth_before;  // the depth the line closed down to
  std::size_t i = 0;
  // Resumes a string carried over from the previous line before anything else is scanned.
  if (quote_ != 0) i = skip_quoted(s, 0, quote_);
  while (i < s.size()) {
    // Inside a long string or long comment, only its matching closer counts; without one the rest
    // of the line is skipped.
    if (long_level_ >= 0) {
      const std::size_t close = s.find(closing_bracket(long_level_), i);
      if (close == std::string_view::npos) break;
      i = close + static_cast<std::size_t>(long_level_) + 2;
      long_level_ = -1;
      continue;
    }
    const char c = s[i];
    // A "--[==[" comment sets the same `long_level_` as a long string, since both end at the same
    // closer.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const int level = long_bracket_level(s, i + 2);
      if (level < 0) break;  // a comment to the end of the line
      long_level_ = level;
      // Steps past "--" and the whole opener, which is level + 2 characters.
      i += 2 + static_cast<std::size_t>(level) + 2;
    } else if (c == '"' || c == '\'') {
      i = skip_quoted(s, i + 1, c);
    } else if (const int level = long_bracket_level(s, i); level >= 0) {
      long_level_ = level;
      i += static_cast<std::size_t>(level) + 2;
    } else if (c == '{' || c == '(' || c == '[') {
      open_.push_back(OpenBracket{.bracket = c, .settings_path = std::nullopt});
      ++i;
    } else if (c == '}' || c == ')' || c == ']') {
      // Closers are not matched by type, and a closer with nothing open is ignored.
      if (!open_.empty()) open_.pop_back();
      if (open_.size() < lowest) lowest = open_.size();
      ++i;
    } else {
      ++i;
    }
  }
  LineEnd end;
  // Counts brackets opened above the lowest depth reached. With "{" open, the line "} { (" drops
  // to 0, then rises to 2, so `opened` is 2.
  end.opened = open_.size() > lowest ? open_.size() - lowest : 0;
  // A line continues when it leaves brackets open or when `in_text()` holds.
  end.continues = end.opened > 0 || in_text();
  return end;
}

}  // namespace dialsmith_core::lua
