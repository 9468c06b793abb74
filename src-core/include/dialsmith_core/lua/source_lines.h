// Lines of a Lua text and the brackets open at the start of each: what the
// configuration model and the annotate engine read a file by.
//
// The tracking is deliberately simple: it skips strings, long strings and
// comments (long ones and continued strings across lines), and counts the brackets (), [] and {}.
// It knows nothing of `if`, `function` or `end`; code inside a block reads as
// if it stood outside it, which is what a setting assigned there needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::lua {

struct SourceLine {
  std::size_t number = 0;    // 1-based
  std::size_t begin = 0;     // offset of the content (after a byte-order mark on line 1)
  std::string_view content;  // without the line end
  std::string_view ending;   // "\n", "\r\n", or empty on a last line without one
};

// The lines of a text one at a time, split at line feeds; a carriage return
// before the feed belongs to the line end. A final line feed does not start
// another line.
class SourceLines {
 public:
  explicit SourceLines(std::string_view text);
  std::optional<SourceLine> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// All the lines at once.
std::vector<SourceLine> split_lines(std::string_view text);

// An open bracket. A brace that opens a table of settings carries the
// setting path of that table: "" for the configuration table itself,
// "colors" for `colors = {`; other brackets carry none.
struct OpenBracket {
  char bracket = '{';
  std::optional<std::string> settings_path;
};

class LuaTracker {
 public:
  // Whether the line about to be fed starts inside a long string or comment,
  // or inside a quoted string continued with a backslash (or "\z").
  bool in_text() const { return long_level_ >= 0 || quote_ != 0; }
  const std::vector<OpenBracket>& open() const { return open_; }

  struct LineEnd {
    // Brackets opened on the line and still open at its end, or a long string
    // or comment still open: the line continues on the next one.
    bool continues = false;
    std::size_t opened = 0;  // brackets opened and still open
  };
  LineEnd feed(std::string_view content);

  // Gives the innermost open bracket a settings path (it must be a brace
  // opened on the line just fed).
  void mark_settings_table(std::string path) { open_.back().settings_path = std::move(path); }
  // The same for the bracket `below` places under the innermost one (0: the innermost).
  void mark_settings_table(std::size_t below, std::string path) {
    open_[open_.size() - 1 - below].settings_path = std::move(path);
  }

 private:
  std::vector<OpenBracket> open_;
  int long_level_ = -1;  // level of the open long bracket, -1 when none
  char quote_ = 0;       // the quote of a string continued on the next line, 0 when none

  // Skips a quoted string from `i` (after its opening quote) and returns the
  // position after its closing quote; at the end of the line the string is
  // left open (quote_) when its last escape continues it on the next line.
  std::size_t skip_quoted(std::string_view s, std::size_t i, char quote);
};

}  // namespace dialsmith_core::lua
