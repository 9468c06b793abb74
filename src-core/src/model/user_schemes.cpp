// User-defined colour schemes (contract in user_schemes.h). The table
// constructors are read with a small reader of Lua's lexical rules (strings,
// long brackets, comments, nesting) rather than the line tracker, since a
// whole `color_schemes = { ["A"] = {...}, ["B"] = {...} }` may sit on one line.
#include "user_schemes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

namespace dialsmith_core::model::detail {
namespace {

namespace fs = std::filesystem;

// The setting whose constructor names schemes. It is also searched for as a whole word anywhere in
// the text, to catch other ways schemes are added.
constexpr std::string_view kSchemes = "color_schemes";
// Scheme files larger than this are skipped unread.
constexpr std::uintmax_t kMaxSchemeFileBytes = 1024 * 1024;
// Caps the directory entries looked at per directory. Every entry counts, not only .toml files,
// which bounds the work done on a huge directory.
constexpr std::size_t kMaxSchemeFiles = 10000;

// Bytes go through unsigned char because std::isalnum and std::isalpha are undefined for negative
// values other than EOF.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

// A reader over Lua source from some offset.
class LuaReader {
 public:
  // pos may be anywhere in text. Reads never go past its end, where peek answers '\0'.
  LuaReader(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}
  std::size_t pos() const { return pos_; }
  bool done() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  void advance(std::size_t n = 1) { pos_ = std::min(text_.size(), pos_ + n); }

  // The level of a long bracket opening here ("[[" 0, "[==[" 2), or -1.
  int long_bracket_level() const {
    if (peek() != '[') return -1;
    std::size_t i = 1;
    while (peek(i) == '=') ++i;
    // A "[" that is not followed by "="s and a second "[" gives -1. This lets callers tell an
    // indexing bracket such as ["Name"] from a long string.
    return peek(i) == '[' ? static_cast<int>(i - 1) : -1;
  }

  void skip_blanks_and_comments() {
    while (!done()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '-' && peek(1) == '-') {
        advance(2);
        // After "--", a long bracket opens a block comment that may span lines; anything else is a
        // comment to the end of the line. An unclosed block comment moves the reader to the end.
        if (long_bracket_level() >= 0) {
          (void)read_long_string();
        } else {
          while (!done() && peek() != '\n') advance();
        }
      } else {
        return;
      }
    }
  }

  // A quoted or long-bracket string starting here, decoded (the common
  // escapes; others keep their character), or nullopt when none starts here.
  std::optional<std::string> read_string() {
    if (long_bracket_level() >= 0) return read_long_string();
    const char quote = peek();
    if (quote != '"' && quote != '\'') return std::nullopt;
    advance();
    std::string value;
    // A quoted string may not cross a line, so a newline before the closing quote gives nullopt,
    // with the position left where reading stopped.
    while (!done() && peek() != quote && peek() != '\n') {
      char c = peek();
      if (c == '\\') {
        advance();
        // The character after a backslash is always kept, becoming a newline or tab for n or t, so
        // an escaped quote does not end the string.
        c = peek();
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      value += c;
      advance();
    }
    if (peek() != quote) return std::nullopt;
    advance();
    return value;
  }

  std::string read_name() {
    const std::size_t start = pos_;
    while (!done() && is_name_char(peek())) advance();
    return std::string(text_.substr(start, pos_ - start));
  }

  // A lone "=" (not "==").
  bool at_assignment() const { return peek() == '=' && peek(1) != '='; }

 private:
  std::optional<std::string> read_long_string() {
    const int level = long_bracket_level();
    // Steps over the opening bracket, its "="s and the second bracket, then looks for a closing
    // bracket of the same level. So "]]" inside a level-2 string does not close it.
    advance(static_cast<std::size_t>(level) + 2);
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    const std::size_t end = text_.find(close, pos_);
    if (end == std::string_view::npos) {
      // With no closing bracket, the rest of the text counts as consumed, so loops over the reader
      // end instead of retrying.
      pos_ = text_.size();
      return std::nullopt;
    }
    std::string value(text_.substr(pos_, end - pos_));
    pos_ = end + close.size();
    // As in Lua, a newline right after the opening bracket is not part of the string.
    if (value.starts_with('\n')) value.erase(0, 1);
    return value;
  }

  std::string_view text_;
  std::size_t pos_;
};

// One field of a table constructor, at its own level.
struct Field {
  // Named is `key = value` with a readable key. PositionalString is a string standing alone as a
  // list item. Other is anything else, including a bracketed key that is not a string.
  enum Kind { Named, PositionalString, Other } kind = Other;
  std::string text;       // the key of a Named field, the string of a PositionalString one
  std::size_t value = 0;  // where a Named field's value starts (just past its "=")
  bool keyed = false;     // written `[key] =` or `name =`, whether or not the key was read
};

// Reads the fields of the constructor whose "{" is at `open`, handing each to
// `on_field`; nested tables are skipped whole. False when the constructor
// never closes.
template <typename OnField>
bool read_constructor(std::string_view text, std::size_t open, OnField on_field) {
  // Starts just past "{" at depth one. depth counts open braces, parentheses and square brackets,
  // so separators inside nested tables or calls never start a field.
  LuaReader in(text, open + 1);
  int depth = 1;
  bool field_start = true;
  while (true) {
    in.skip_blanks_and_comments();
    if (in.done()) return false;
    // A field is examined only right after "{", "," or ";" at the outer level. A "}" there follows
    // a trailing separator and falls through to close the constructor.
    if (field_start && depth == 1 && in.peek() != '}') {
      field_start = false;
      Field field;
      const std::size_t start = in.pos();
      // A "[" with no long bracket starts a bracketed key. Only a string key followed by "]" and a
      // lone "=" makes a Named field, yet keyed is set even when the key cannot be read.
      if (in.peek() == '[' && in.long_bracket_level() < 0) {
        field.keyed = true;
        in.advance();
        in.skip_blanks_and_comments();
        std::optional<std::string> key = in.read_string();
        in.skip_blanks_and_comments();
        if (key && in.peek() == ']') {
          in.advance();
          in.skip_blanks_and_comments();
          if (in.at_assignment()) field = {Field::Named, std::move(*key), in.pos() + 1, true};
        }
      } else if (is_name_start(in.peek())) {
        std::string name = in.read_name();
        in.skip_blanks_and_comments();
        if (in.at_assignment()) field = {Field::Named, std::move(name), in.pos() + 1, true};
      } else if (std::optional<std::string> s = in.read_string()) {
        in.skip_blanks_and_comments();
        const char next = in.peek();
        // A string counts as positional only when a separator or the closing brace follows it, so
        // "'a' .. b" is not one.
        if (next == ',' || next == ';' || next == '}') field = {Field::PositionalString, std::move(*s), 0, false};
      }
      // After the callback, a Named field's reader sits on "=" and steps over it. For Other, the
      // reader goes back to the field's start so its text is scanned like any value. After a
      // positional string, the reader is already past it.
      on_field(field);
      // The value (or whatever was not understood) is read by the loop below.
      if (field.kind == Field::Named) {
        in.advance();
      } else if (field.kind == Field::Other) {
        in = LuaReader(text, start);
      }
      continue;
    }
    const char c = in.peek();
    if (c == '"' || c == '\'' || in.long_bracket_level() >= 0) {
      // Strings are skipped whole, so brackets and separators inside them are not counted; one
      // that cannot be read is stepped over a character at a time.
      if (!in.read_string()) in.advance();
      continue;
    }
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') {
      // Traced on "{ a = { b = 1 }, c = 2 }": a is read, the inner braces take depth to two and
      // back to one, the comma then starts field c, and the last "}" brings depth to zero and
      // returns true.
      if (--depth == 0) return true;
    }
    if ((c == ',' || c == ';') && depth == 1) field_start = true;
    in.advance();
  }
}

// What is read of one scheme's colours, by WezTerm's key names. Keys with no
// place in the palette a page previews (cursor_fg, selection_fg, ...) are
// read and left out.
class PaletteBuilder {
 public:
  // Only four keys have a slot. Any other key, or text palette_color cannot read, is ignored
  // without error.
  void color(std::string_view key, std::string_view text) {
    std::optional<std::string> color = palette_color(text);
    if (!color) return;
    std::string* slot = key == "background"     ? &palette_.background
                        : key == "foreground"   ? &palette_.foreground
                        : key == "cursor_bg"    ? &palette_.cursor
                        : key == "selection_bg" ? &palette_.selection
                                                : nullptr;
    if (slot == nullptr) return;
    *slot = std::move(*color);
    // any_ records that at least one colour was taken, so a scheme table holding none yields no
    // palette.
    any_ = true;
  }

  // A list of eight; another length makes WezTerm refuse the scheme's
  // palette, so nothing of it is shown.
  void colors(std::string_view key, const std::vector<std::optional<std::string>>& texts) {
    std::array<std::string, 8>* slot = key == "ansi" ? &palette_.ansi : key == "brights" ? &palette_.brights : nullptr;
    // When the length is right, entries that are not readable colours are skipped one by one,
    // leaving those slots as they were.
    if (slot == nullptr || texts.size() != slot->size()) return;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::optional<std::string> color = texts[i] ? palette_color(*texts[i]) : std::nullopt;
      if (!color) continue;
      (*slot)[i] = std::move(*color);
      any_ = true;
    }
  }

  std::optional<SchemePalette> done() {
    if (!any_) return std::nullopt;
    // Darkness is worked out once, when the palette is finished, from the background set last.
    palette_.dark = is_dark(palette_.background);
    return palette_;
  }

 private:
  // Dark when the background's luma (Rec. 709 weights on the sRGB values) is
  // below one half, which agrees with every built-in scheme's own flag. No
  // background means WezTerm's default black.
  static bool is_dark(std::string_view background) {
    // Palette colours are stored as "#rrggbb", so any other length means no background was read.
    // Since the weights add up to one, "#7f7f7f" gives about 0.498 and is dark, while "#808080"
    // gives about 0.502 and is light.
    if (background.size() != 7) return true;
    const auto channel = [&](std::size_t at) {
      return std::stoi(std::string(background.substr(at, 2)), nullptr, 16) / 255.0;
    };
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5) < 0.5;
  }

  SchemePalette palette_;
  bool any_ = false;
};

bool all_hex(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A hex field of 1 to 4 digits scaled to a byte, as X11's "rgb:" reads it.
std::string scaled_byte(std::string_view digits) {
  const unsigned long value = std::stoul(std::string(digits), nullptr, 16);
  const unsigned long max = (1ul << (4 * digits.size())) - 1;
  // Scales by 255 over the field's maximum, rounding to nearest. "8" has a maximum of 15 and gives
  // (8*255+7)/15 = 136, hex 88; "80" has a maximum of 255 and stays 80.
  const unsigned long byte = (value * 255 + max / 2) / max;
  constexpr std::string_view kHex = "0123456789abcdef";
  return {kHex[byte >> 4], kHex[byte & 15]};
}

// The literal colour strings of the list whose "{" is at `open`, one entry a
// field (nullopt where the field is not a literal string); nullopt when it is
// not a plain list.
std::optional<std::vector<std::optional<std::string>>> literal_list(std::string_view text, std::size_t open) {
  std::vector<std::optional<std::string>> items;
  bool plain = true;
  const bool closed = read_constructor(text, open, [&](const Field& field) {
    if (field.keyed) plain = false;
    // One item per field keeps positions: "{ '#000', x }" gives a colour, then nullopt. A field
    // that is not a colour still counts towards the required length of eight.
    items.push_back(field.kind == Field::PositionalString ? std::optional(field.text) : std::nullopt);
  });
  // A keyed field anywhere, as in "{ '#000', x = 1 }", makes the whole list unusable, as does a
  // list that never closes.
  if (!closed || !plain) return std::nullopt;
  return items;
}

std::optional<SchemePalette> palette_in_constructor(std::string_view text, std::size_t open) {
  PaletteBuilder palette;
  const bool closed = read_constructor(text, open, [&](const Field& field) {
    if (field.kind != Field::Named) return;
    LuaReader in(text, field.value);
    in.skip_blanks_and_comments();
    // A table value is read as a colour list. Any other value must be a single string followed by
    // a separator or the closing brace, so expressions built from strings are ignored.
    if (in.peek() == '{') {
      if (auto list = literal_list(text, in.pos())) palette.colors(field.text, *list);
      return;
    }
    std::optional<std::string> value = in.read_string();
    if (!value) return;
    in.skip_blanks_and_comments();
    const char next = in.peek();
    if (next == ',' || next == ';' || next == '}') palette.color(field.text, *value);
  });
  if (!closed) return std::nullopt;
  return palette.done();
}

// The palette of a scheme whose value starts at `at` (blanks allowed), when
// it is a table constructor.
std::optional<SchemePalette> palette_at(std::string_view text, std::size_t at) {
  LuaReader in(text, at);
  in.skip_blanks_and_comments();
  if (in.peek() != '{') return std::nullopt;
  // Anything but a table constructor after the "=", such as a variable or a call, gives no
  // palette.
  return palette_in_constructor(text, in.pos());
}

// A reader of the part of TOML scheme files hold: [table] headers, keys
// (bare, quoted or dotted), strings of the four kinds, arrays, inline
// tables and scalars, which are skipped. Anything it cannot follow makes the
// whole file unreadable, as it makes WezTerm refuse the file.
class TomlReader {
 public:
  explicit TomlReader(std::string_view text) : text_(text) {}

  std::optional<SchemePalette> palette() {
    PaletteBuilder palette;
    std::string table;
    while (true) {
      skip_blank_lines();
      if (done()) break;
      if (peek() == '[') {
        // A "[[...]]" header opens an array of tables. table is cleared for it, so its keys never
        // count as colours. Either kind of header must close on its own line.
        const bool array_table = peek(1) == '[';
        const std::size_t close = text_.find(array_table ? "]]" : "]", pos_);
        const std::size_t newline = text_.find('\n', pos_);
        // close > newline also catches a bracket that closes only on a later line. With no newline
        // left, newline is npos and any close passes.
        if (close == std::string_view::npos || close > newline) return std::nullopt;
        table = std::string(trim(text_.substr(pos_ + (array_table ? 2 : 1), close - pos_ - (array_table ? 2 : 1))));
        if (array_table) table.clear();
        pos_ = close + (array_table ? 2 : 1);
        if (!end_of_line()) return std::nullopt;
        continue;
      }
      std::optional<std::string> key = read_key();
      if (!key) return std::nullopt;
      skip_spaces();
      if (peek() != '=') return std::nullopt;
      ++pos_;
      skip_spaces();
      // Only keys directly under a "[colors]" header are used. "[ colors ]" also matches, since
      // the header is trimmed, but a dotted key such as colors.background at top level does not.
      const bool wanted = table == "colors";
      if (peek() == '[') {
        std::vector<std::optional<std::string>> items;
        if (!read_array(items)) return std::nullopt;
        if (wanted) palette.colors(*key, items);
      } else if (peek() == '"' || peek() == '\'') {
        std::optional<std::string> value = read_string();
        if (!value) return std::nullopt;
        if (wanted) palette.color(*key, *value);
      } else if (!skip_scalar_or_inline_table()) {
        return std::nullopt;
      }
      // Each key and value must end its line, apart from blanks and a comment, so two values on
      // one line fail the file.
      if (!end_of_line()) return std::nullopt;
    }
    return palette.done();
  }

 private:
  bool done() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  void skip_spaces() {
    while (peek() == ' ' || peek() == '\t') ++pos_;
  }
  void skip_comment() {
    if (peek() != '#') return;
    while (!done() && peek() != '\n') ++pos_;
  }
  void skip_blank_lines() {
    while (!done()) {
      skip_spaces();
      skip_comment();
      if (peek() == '\r' || peek() == '\n') {
        ++pos_;
      } else {
        return;
      }
    }
  }
  // Blanks, a comment, then the line's end.
  bool end_of_line() {
    skip_spaces();
    skip_comment();
    if (peek() == '\r') ++pos_;
    // End of text counts as a line end, so a last line without a newline is accepted.
    if (done()) return true;
    if (peek() != '\n') return false;
    ++pos_;
    return true;
  }
  // Blanks, comments and line ends, as arrays allow between their items.
  void skip_array_space() {
    while (!done()) {
      skip_spaces();
      skip_comment();
      if (peek() != '\r' && peek() != '\n') return;
      ++pos_;
    }
  }

  std::optional<std::string> read_key() {
    std::string key;
    while (true) {
      skip_spaces();
      if (peek() == '"' || peek() == '\'') {
        std::optional<std::string> part = read_string();
        if (!part) return std::nullopt;
        key += *part;
      } else {
        // Bare key parts allow letters, digits, "_" and "-". Quoted parts are decoded and joined
        // with the dots kept, so "a b".c gives a b.c.
        const std::size_t start = pos_;
        while (is_name_char(peek()) || peek() == '-') ++pos_;
        if (pos_ == start) return std::nullopt;
        key += text_.substr(start, pos_ - start);
      }
      skip_spaces();
      if (peek() != '.') return key;
      key += '.';
      ++pos_;
    }
  }

  std::optional<std::string> read_string() {
    const char quote = peek();
    // Three equal quotes open a multi-line string, which ends at the next three of the same quote.
    // Its body is returned as written, with no escapes decoded.
    const bool multi_line = peek(1) == quote && peek(2) == quote;
    if (multi_line) {
      const std::string_view close(&text_[pos_], 3);
      const std::size_t end = text_.find(close, pos_ + 3);
      if (end == std::string_view::npos) return std::nullopt;
      std::string value(text_.substr(pos_ + 3, end - pos_ - 3));
      pos_ = end + 3;
      return value;
    }
    ++pos_;
    std::string value;
    while (!done() && peek() != quote && peek() != '\n') {
      char c = peek();
      // Only double-quoted strings have escapes; in a single-quoted one a backslash is an ordinary
      // character.
      if (c == '\\' && quote == '"') {
        ++pos_;
        c = peek();
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      value += c;
      ++pos_;
    }
    if (peek() != quote) return std::nullopt;
    ++pos_;
    return value;
  }

  // An array's items: strings, or nullopt for any other item.
  bool read_array(std::vector<std::optional<std::string>>& items) {
    ++pos_;
    while (true) {
      skip_array_space();
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      if (peek() == '"' || peek() == '\'') {
        std::optional<std::string> item = read_string();
        if (!item) return false;
        items.push_back(std::move(item));
      } else if (peek() == '[') {
        std::vector<std::optional<std::string>> nested;
        if (!read_array(nested)) return false;
        // A nested array counts as one item that is not a colour, which keeps the positions of the
        // items after it.
        items.push_back(std::nullopt);
      } else {
        if (!skip_scalar_or_inline_table()) return false;
        items.push_back(std::nullopt);
      }
      skip_array_space();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != ']') {
        // Each item must be followed by "," or "]". A trailing comma before "]" is allowed because
        // the loop checks for "]" first.
        return false;
      }
    }
  }

  // A number, boolean, date or inline table: up to where the value ends.
  bool skip_scalar_or_inline_table() {
    if (peek() == '{') {
      // Depth starts at zero, and the first "{" raises it to one. Strings are skipped so braces in
      // them do not count. A newline before the final "}" fails, as inline tables must stay on one
      // line.
      int depth = 0;
      while (!done()) {
        const char c = peek();
        if (c == '\n') return false;
        if (c == '"' || c == '\'') {
          if (!read_string()) return false;
          continue;
        }
        if (c == '{') ++depth;
        ++pos_;
        if (c == '}' && --depth == 0) return true;
      }
      return false;
    }
    const std::size_t start = pos_;
    while (!done() && peek() != ',' && peek() != ']' && peek() != '\n' && peek() != '#' && peek() != '\r') ++pos_;
    // A scalar runs up to a separator, a line end or a comment. An empty one means nothing
    // followed the "=" or ",", which fails.
    return !trim(text_.substr(start, pos_ - start)).empty();
  }

  static std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::size_t offset_in(std::string_view text, std::string_view view) {
  // view must point into text's buffer; the result is its offset, which is used to start readers
  // at an assignment's value.
  return static_cast<std::size_t>(view.data() - text.data());
}

// `.color_schemes` written outside the assignments read from their
// constructors: `["Name"] =` and `.Name =` name a scheme; anything else
// assigned defines schemes that cannot be read here.
void scan_other_mentions(std::string_view text, std::span<const std::size_t> read_values, UserSchemes& out) {
  // Each match must stand as a whole word, so a name such as my_color_schemes is passed over.
  for (std::size_t at = text.find(kSchemes); at != std::string_view::npos; at = text.find(kSchemes, at + 1)) {
    const std::size_t end = at + kSchemes.size();
    if ((at > 0 && is_name_char(text[at - 1])) || (end < text.size() && is_name_char(text[end]))) continue;
    LuaReader in(text, end);
    while (in.peek() == ' ' || in.peek() == '\t') in.advance();
    // A bracketed string key names one scheme, with a palette only when "=" follows. A bracket
    // whose key cannot be read hides a scheme's name and marks the result incomplete.
    if (in.peek() == '[' && in.long_bracket_level() < 0) {
      in.advance();
      in.skip_blanks_and_comments();
      std::optional<std::string> key = in.read_string();
      in.skip_blanks_and_comments();
      if (key && in.peek() == ']') {
        in.advance();
        in.skip_blanks_and_comments();
        out.add(std::move(*key), in.at_assignment() ? palette_at(text, in.pos() + 1) : std::nullopt);
      } else {
        out.complete = false;
      }
    } else if (in.peek() == '.' && is_name_start(in.peek(1))) {
      in.advance();
      std::string name = in.read_name();
      while (in.peek() == ' ' || in.peek() == '\t') in.advance();
      // A dotted name followed by "=" names a scheme in the same way as a bracketed string key.
      if (in.at_assignment()) out.add(std::move(name), palette_at(text, in.pos() + 1));
    } else if (in.at_assignment()) {
      in.advance();
      while (in.peek() == ' ' || in.peek() == '\t') in.advance();
      // A plain "=" whose constructor was already read is accepted. Any other value, such as a
      // variable, holds schemes whose names cannot be listed. read_values must be sorted for this
      // search.
      if (!std::ranges::binary_search(read_values, in.pos())) out.complete = false;
    }
  }
}

// Whether `path` lies in `dir` (both canonical).
bool lies_in(const fs::path& path, const fs::path& dir) {
  const auto [d, p] = std::ranges::mismatch(dir, path);
  // Compares path components: dir must be a leading run of path, and path must have at least one
  // more component, so dir does not lie in itself.
  return d == dir.end() && p != path.end();
}

std::string unquote_toml(std::string_view value) {
  // A single-quoted value ends at the next quote, with no escapes; if that quote is missing, the
  // result is empty.
  if (value.size() >= 2 && value.front() == '\'') {
    const std::size_t close = value.find('\'', 1);
    return close == std::string_view::npos ? std::string() : std::string(value.substr(1, close - 1));
  }
  std::string out;
  // A double-quoted value starts after its first character and stops at the next unescaped quote
  // or the end, decoding \n and \t.
  for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
      if (c == 'n') c = '\n';
      if (c == 't') c = '\t';
    }
    out += c;
  }
  return out;
}

// Unlike TomlReader::trim, it also strips a trailing "\r", so CRLF lines compare like LF ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

UserSchemes schemes_in_text(std::string_view text, std::span<const SettingAssignment> assignments) {
  UserSchemes out;
  std::vector<std::size_t> read_values;
  for (const SettingAssignment& a : assignments) {
    // Only the scheme table and the scheme directory list are read here, and dirs tells which of
    // the two an assignment is.
    if (a.path != kSchemes && a.path != "color_scheme_dirs") continue;
    const bool dirs = a.path != kSchemes;
    // A value not written as a constructor, such as a variable or a call, cannot be listed, so the
    // result is marked incomplete.
    if (!a.value.starts_with('{')) {
      out.complete = false;
      continue;
    }
    read_values.push_back(offset_in(text, a.value));
    read_constructor(text, offset_in(text, a.value), [&](const Field& field) {
      // In color_schemes each Named field's key is a scheme name, and its value may give a
      // palette. In color_scheme_dirs each positional string is a directory. Any other field marks
      // the result incomplete.
      if (!dirs && field.kind == Field::Named) {
        out.add(field.text, palette_at(text, field.value));
      } else if (dirs && field.kind == Field::PositionalString) {
        out.dirs.push_back(field.text);
      } else {
        out.complete = false;
      }
    });
  }
  // Sorted for the binary search in scan_other_mentions, which runs last so it can tell
  // constructors already read from other assignments.
  std::ranges::sort(read_values);
  scan_other_mentions(text, read_values, out);
  return out;
}

std::optional<std::string> toml_scheme_name(std::string_view toml) {
  bool in_metadata = false;
  while (!toml.empty()) {
    const std::size_t newline = toml.find('\n');
    // Reads line by line and trims a trailing "\r". A header decides whether the keys after it, up
    // to the next header, are in [metadata].
    const std::string_view line = trim(toml.substr(0, newline));
    toml.remove_prefix(newline == std::string_view::npos ? toml.size() : newline + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      in_metadata = close != std::string_view::npos && trim(line.substr(1, close - 1)) == "metadata";
      continue;
    }
    if (!in_metadata || !line.starts_with("name")) continue;
    const std::string_view rest = trim(line.substr(4));
    // starts_with("name") also matches keys such as "names". Requiring "=" after the trimmed rest
    // skips them, since "s = ..." does not start with "=".
    if (!rest.starts_with('=')) continue;
    const std::string_view value = trim(rest.substr(1));
    // An unquoted value is passed over, and the search goes on to later lines.
    if (value.starts_with('"') || value.starts_with('\'')) return unquote_toml(value);
  }
  return std::nullopt;
}

std::optional<std::string> palette_color(std::string_view text) {
  if (text.starts_with('#') && all_hex(text.substr(1))) {
    const std::string_view digits = text.substr(1);
    // Six digits are returned as written, keeping their case; the other lengths are lower-cased as
    // they are shortened.
    if (digits.size() == 6) return std::string(text);
    if (digits.size() != 3 && digits.size() != 9 && digits.size() != 12) return std::nullopt;
    // X11 reads each field's digits as the high ones: "#abc" is "#a0b0c0".
    const std::size_t width = digits.size() / 3;
    std::string out = "#";
    for (std::size_t i = 0; i < 3; ++i) {
      // Each field keeps its first two digits, so "#aaaabbbbcccc" gives "#aabbcc" and "#123456789"
      // gives "#124578".
      const std::string_view field = digits.substr(i * width, width);
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(field[0])));
      out += width == 1 ? '0' : static_cast<char>(std::tolower(static_cast<unsigned char>(field[1])));
    }
    return out;
  }
  if (text.starts_with("rgb:")) {
    std::string out = "#";
    std::string_view rest = text.substr(4);
    for (int i = 0; i < 3; ++i) {
      const std::size_t slash = rest.find('/');
      // The first two fields must end in "/" and the third must not, so exactly three fields are
      // taken. "rgb:8/8/8" gives "#888888", while two or four fields fail.
      if ((slash == std::string_view::npos) != (i == 2)) return std::nullopt;
      const std::string_view field = rest.substr(0, slash);
      if (field.size() > 4 || !all_hex(field)) return std::nullopt;
      out += scaled_byte(field);
      rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    return out;
  }
  return std::nullopt;
}

std::optional<SchemePalette> toml_scheme_palette(std::string_view toml) { return TomlReader(toml).palette(); }

void add_scheme_file_names(const fs::path& dir, std::vector<std::string>& names) {
  UserSchemes schemes;
  add_scheme_files(dir, schemes);
  names.insert(names.end(), schemes.names.begin(), schemes.names.end());
}

void add_scheme_files(const fs::path& dir, UserSchemes& schemes) {
  std::error_code ec;
  // The directory is made canonical first so each file's canonical path can be checked against it.
  // A missing path, or one that is not a directory, adds nothing.
  const fs::path base = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(base, ec)) return;
  fs::directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
  std::size_t seen = 0;
  for (; !ec && it != fs::directory_iterator() && seen < kMaxSchemeFiles; it.increment(ec), ++seen) {
    const fs::path& path = it->path();
    if (path.extension() != ".toml") continue;
    std::error_code file_ec;
    const fs::path real = fs::canonical(path, file_ec);
    // Canonical paths resolve symbolic links, so a file linking outside the directory is skipped,
    // and only regular files are read.
    if (file_ec || !lies_in(real, base) || !fs::is_regular_file(real, file_ec)) continue;
    const std::uintmax_t size = fs::file_size(real, file_ec);
    if (file_ec || size > kMaxSchemeFileBytes) continue;
    std::ifstream in(real, std::ios::binary);
    std::string toml(static_cast<std::size_t>(size), '\0');
    if (!in.read(toml.data(), static_cast<std::streamsize>(size))) continue;
    std::optional<std::string> name = toml_scheme_name(toml);
    // The name comes from [metadata] name when present, else from the file name without .toml. A
    // file whose colours cannot be read is still added, with no palette.
    schemes.add(name ? std::move(*name) : path.stem().string(), toml_scheme_palette(toml));
  }
}

UserSchemes user_schemes(std::string_view text, std::span<const SettingAssignment> assignments,
                         const std::filesystem::path& config_dir) {
  UserSchemes user = schemes_in_text(text, assignments);
  // With no config directory, only the text's own schemes are known and no directory is searched.
  if (config_dir.empty()) return user;
  add_scheme_files(config_dir / "colors", user);
  for (const std::string& dir : user.dirs) {
    const std::filesystem::path path(dir);
    // A path starting with "~" is not expanded, so its schemes stay unknown and the result is
    // marked incomplete. Relative paths are taken from the config directory.
    if (dir.starts_with('~')) {
      user.complete = false;
    } else {
      add_scheme_files(path.is_absolute() ? path : config_dir / path, user);
    }
  }
  return user;
}

}  // namespace dialsmith_core::model::detail
