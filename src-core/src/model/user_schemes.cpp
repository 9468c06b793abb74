// User-defined colour schemes (contract in user_schemes.h). The table
// constructors are read with a small reader of Lua's lexical rules (strings,
// long brackets, comments, nesting) rather than the line tracker, since a
// whole `color_schemes = { ["A"] = {...}, ["B"] = {...} }` may sit on one line.
#include "user_schemes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace dialsmith_core::model::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSchemes = "color_schemes";
constexpr std::uintmax_t kMaxSchemeFileBytes = 1024 * 1024;
constexpr std::size_t kMaxSchemeFiles = 10000;

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

// A reader over Lua source from some offset.
class LuaReader {
 public:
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
    return peek(i) == '[' ? static_cast<int>(i - 1) : -1;
  }

  void skip_blanks_and_comments() {
    while (!done()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '-' && peek(1) == '-') {
        advance(2);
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
    while (!done() && peek() != quote && peek() != '\n') {
      char c = peek();
      if (c == '\\') {
        advance();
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
    advance(static_cast<std::size_t>(level) + 2);
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    const std::size_t end = text_.find(close, pos_);
    if (end == std::string_view::npos) {
      pos_ = text_.size();
      return std::nullopt;
    }
    std::string value(text_.substr(pos_, end - pos_));
    pos_ = end + close.size();
    if (value.starts_with('\n')) value.erase(0, 1);
    return value;
  }

  std::string_view text_;
  std::size_t pos_;
};

// One field of a table constructor, at its own level.
struct Field {
  enum Kind { Named, PositionalString, Other } kind = Other;
  std::string text;  // the key of a Named field, the string of a PositionalString one
};

// Reads the fields of the constructor whose "{" is at `open`, handing each to
// `on_field`; nested tables are skipped whole.
template <typename OnField>
void read_constructor(std::string_view text, std::size_t open, OnField on_field) {
  LuaReader in(text, open + 1);
  int depth = 1;
  bool field_start = true;
  while (true) {
    in.skip_blanks_and_comments();
    if (in.done()) return;
    if (field_start && depth == 1 && in.peek() != '}') {
      field_start = false;
      Field field;
      const std::size_t start = in.pos();
      if (in.peek() == '[' && in.long_bracket_level() < 0) {
        in.advance();
        in.skip_blanks_and_comments();
        std::optional<std::string> key = in.read_string();
        in.skip_blanks_and_comments();
        if (key && in.peek() == ']') {
          in.advance();
          in.skip_blanks_and_comments();
          if (in.at_assignment()) field = {Field::Named, std::move(*key)};
        }
      } else if (is_name_start(in.peek())) {
        std::string name = in.read_name();
        in.skip_blanks_and_comments();
        if (in.at_assignment()) field = {Field::Named, std::move(name)};
      } else if (std::optional<std::string> s = in.read_string()) {
        in.skip_blanks_and_comments();
        const char next = in.peek();
        if (next == ',' || next == ';' || next == '}') field = {Field::PositionalString, std::move(*s)};
      }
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
      if (!in.read_string()) in.advance();
      continue;
    }
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') {
      if (--depth == 0) return;
    }
    if ((c == ',' || c == ';') && depth == 1) field_start = true;
    in.advance();
  }
}

std::size_t offset_in(std::string_view text, std::string_view view) {
  return static_cast<std::size_t>(view.data() - text.data());
}

// `.color_schemes` written outside the assignments read from their
// constructors: `["Name"] =` and `.Name =` name a scheme; anything else
// assigned defines schemes that cannot be read here.
void scan_other_mentions(std::string_view text, std::span<const std::size_t> read_values, UserSchemes& out) {
  for (std::size_t at = text.find(kSchemes); at != std::string_view::npos; at = text.find(kSchemes, at + 1)) {
    const std::size_t end = at + kSchemes.size();
    if ((at > 0 && is_name_char(text[at - 1])) || (end < text.size() && is_name_char(text[end]))) continue;
    LuaReader in(text, end);
    while (in.peek() == ' ' || in.peek() == '\t') in.advance();
    if (in.peek() == '[' && in.long_bracket_level() < 0) {
      in.advance();
      in.skip_blanks_and_comments();
      std::optional<std::string> key = in.read_string();
      in.skip_blanks_and_comments();
      if (key && in.peek() == ']') {
        out.names.push_back(std::move(*key));
      } else {
        out.complete = false;
      }
    } else if (in.peek() == '.' && is_name_start(in.peek(1))) {
      in.advance();
      std::string name = in.read_name();
      while (in.peek() == ' ' || in.peek() == '\t') in.advance();
      if (in.at_assignment()) out.names.push_back(std::move(name));
    } else if (in.at_assignment()) {
      in.advance();
      while (in.peek() == ' ' || in.peek() == '\t') in.advance();
      if (!std::ranges::binary_search(read_values, in.pos())) out.complete = false;
    }
  }
}

// Whether `path` lies in `dir` (both canonical).
bool lies_in(const fs::path& path, const fs::path& dir) {
  const auto [d, p] = std::ranges::mismatch(dir, path);
  return d == dir.end() && p != path.end();
}

std::string unquote_toml(std::string_view value) {
  if (value.size() >= 2 && value.front() == '\'') {
    const std::size_t close = value.find('\'', 1);
    return close == std::string_view::npos ? std::string() : std::string(value.substr(1, close - 1));
  }
  std::string out;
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
    if (a.path != kSchemes && a.path != "color_scheme_dirs") continue;
    const bool dirs = a.path != kSchemes;
    if (!a.value.starts_with('{')) {
      out.complete = false;
      continue;
    }
    read_values.push_back(offset_in(text, a.value));
    read_constructor(text, offset_in(text, a.value), [&](const Field& field) {
      if (!dirs && field.kind == Field::Named) {
        out.names.push_back(field.text);
      } else if (dirs && field.kind == Field::PositionalString) {
        out.dirs.push_back(field.text);
      } else {
        out.complete = false;
      }
    });
  }
  std::ranges::sort(read_values);
  scan_other_mentions(text, read_values, out);
  return out;
}

std::optional<std::string> toml_scheme_name(std::string_view toml) {
  bool in_metadata = false;
  while (!toml.empty()) {
    const std::size_t newline = toml.find('\n');
    const std::string_view line = trim(toml.substr(0, newline));
    toml.remove_prefix(newline == std::string_view::npos ? toml.size() : newline + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      in_metadata = close != std::string_view::npos && trim(line.substr(1, close - 1)) == "metadata";
      continue;
    }
    if (!in_metadata || !line.starts_with("name")) continue;
    const std::string_view rest = trim(line.substr(4));
    if (!rest.starts_with('=')) continue;
    const std::string_view value = trim(rest.substr(1));
    if (value.starts_with('"') || value.starts_with('\'')) return unquote_toml(value);
  }
  return std::nullopt;
}

void add_scheme_file_names(const fs::path& dir, std::vector<std::string>& names) {
  std::error_code ec;
  const fs::path base = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(base, ec)) return;
  fs::directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
  std::size_t seen = 0;
  for (; !ec && it != fs::directory_iterator() && seen < kMaxSchemeFiles; it.increment(ec), ++seen) {
    const fs::path& path = it->path();
    if (path.extension() != ".toml") continue;
    std::error_code file_ec;
    const fs::path real = fs::canonical(path, file_ec);
    if (file_ec || !lies_in(real, base) || !fs::is_regular_file(real, file_ec)) continue;
    const std::uintmax_t size = fs::file_size(real, file_ec);
    if (file_ec || size > kMaxSchemeFileBytes) continue;
    std::ifstream in(real, std::ios::binary);
    std::string toml(static_cast<std::size_t>(size), '\0');
    if (!in.read(toml.data(), static_cast<std::streamsize>(size))) continue;
    std::optional<std::string> name = toml_scheme_name(toml);
    names.push_back(name ? std::move(*name) : path.stem().string());
  }
}

UserSchemes user_schemes(std::string_view text, std::span<const SettingAssignment> assignments,
                         const std::filesystem::path& config_dir) {
  UserSchemes user = schemes_in_text(text, assignments);
  if (config_dir.empty()) return user;
  add_scheme_file_names(config_dir / "colors", user.names);
  for (const std::string& dir : user.dirs) {
    const std::filesystem::path path(dir);
    if (dir.starts_with('~')) {
      user.complete = false;
    } else {
      add_scheme_file_names(path.is_absolute() ? path : config_dir / path, user.names);
    }
  }
  return user;
}

}  // namespace dialsmith_core::model::detail
