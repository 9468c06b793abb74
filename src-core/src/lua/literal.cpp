#include "dialsmith_core/lua/literal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::lua {

namespace {

using Failure = std::unexpected<std::string>;

constexpr std::string_view NOT_A_LITERAL = "the value is a call or an expression, not a single literal";
constexpr std::string_view EXPRESSION = "the value is an expression, not a single literal";
constexpr std::string_view CODE_AFTER = "more code follows the value on this line";
constexpr std::string_view CONTINUES = "the value continues on the next line";
constexpr std::string_view STRING_OPEN = "the string is not closed on this line";
constexpr std::string_view LONG_STRING_OPEN = "the long string is not closed on this line";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_name_char(char c) { return is_digit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Lua's white space within one line (a line feed ends the value text).
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
// Lua ends a line at a line feed or at a lone carriage return; the scanner
// splits at line feeds only, so a value text may hold a carriage return.
constexpr std::string_view LINE_BREAKS = "\r\n";
bool is_line_break(char c) { return c == '\r' || c == '\n'; }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

// The level of a long bracket opening at `at` ("[[" is 0, "[==[" is 2), or
// nullopt when no long bracket opens there.
std::optional<std::size_t> long_bracket_level(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  std::size_t i = at + 1;
  while (i < text.size() && text[i] == '=') ++i;
  if (i < text.size() && text[i] == '[') return i - at - 1;
  return std::nullopt;
}

// The offset just past the long bracket of `level` closing at or after
// `from`, or npos when it does not close in the text.
std::size_t long_bracket_end(std::string_view text, std::size_t from, std::size_t level) {
  // Built by appending: GCC 12 warns (-Wrestrict, falsely) on "]" + string + "]".
  std::string closing = "]";
  closing.append(level, '=');
  closing += ']';
  std::size_t at = text.find(closing, from);
  return at == std::string_view::npos ? at : at + closing.size();
}

// UTF-8 as Lua's \u{...} escape writes it: up to six bytes for values up to 2^31.
void append_lua_utf8(std::string& out, std::uint32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
    return;
  }
  char bytes[6];
  std::size_t count = 0;
  std::uint32_t first_max = 0x3f;  // the largest value the first byte can still hold
  while (value > first_max) {
    bytes[count++] = static_cast<char>(0x80 | (value & 0x3f));
    value >>= 6;
    first_max >>= 1;
  }
  const auto lead = static_cast<std::uint32_t>((~first_max << 1) & 0xff);
  out += static_cast<char>(lead | value);
  while (count > 0) out += bytes[--count];
}

struct Scanned {
  std::size_t end = 0;
  std::string value;
  bool replaced = false;
};

// A quoted string starting at text[0]; Lua's escapes decoded.
std::expected<Scanned, std::string> scan_quoted(std::string_view text) {
  const char quote = text[0];
  std::string value;
  std::size_t i = 1;
  while (true) {
    if (i >= text.size() || is_line_break(text[i])) return Failure(std::string(STRING_OPEN));
    const char c = text[i];
    if (c == quote) {
      // Escapes can make bytes that are no UTF-8 ("\204", "\xff", "\u{D800}"),
      // which WezTerm refuses as a string; what dialsmith shows and compares
      // stays text, with U+FFFD for each such byte.
      if (!text::is_valid_utf8(value)) return Scanned{i + 1, text::to_utf8_lossy(value), true};
      return Scanned{i + 1, std::move(value), false};
    }
    if (c != '\\') {
      value += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= text.size() || is_line_break(text[i])) return Failure(std::string(STRING_OPEN));
    const char e = text[i];
    switch (e) {
      case 'a': value += '\a'; ++i; continue;
      case 'b': value += '\b'; ++i; continue;
      case 'f': value += '\f'; ++i; continue;
      case 'n': value += '\n'; ++i; continue;
      case 'r': value += '\r'; ++i; continue;
      case 't': value += '\t'; ++i; continue;
      case 'v': value += '\v'; ++i; continue;
      case '\\': case '"': case '\'': value += e; ++i; continue;
      case 'z':
        i = skip_blanks(text, i + 1);
        continue;
      case 'x':
        if (i + 2 < text.size() && is_hex_digit(text[i + 1]) && is_hex_digit(text[i + 2])) {
          value += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
          i += 3;
          continue;
        }
        return Failure("the string has an invalid escape sequence (\\x needs two hexadecimal digits)");
      case 'u': {
        if (i + 1 >= text.size() || text[i + 1] != '{') {
          return Failure("the string has an invalid escape sequence (\\u needs {hexadecimal digits})");
        }
        std::size_t k = i + 2;
        std::uint64_t code = 0;
        const std::size_t digits_start = k;
        while (k < text.size() && is_hex_digit(text[k])) {
          code = code * 16 + static_cast<std::uint64_t>(hex_value(text[k]));
          if (code > 0x7fffffffu) return Failure("the string has an invalid escape sequence (\\u value too large)");
          ++k;
        }
        if (k == digits_start || k >= text.size() || text[k] != '}') {
          return Failure("the string has an invalid escape sequence (\\u needs {hexadecimal digits})");
        }
        append_lua_utf8(value, static_cast<std::uint32_t>(code));
        i = k + 1;
        continue;
      }
      default: break;
    }
    if (is_digit(e)) {
      int code = 0;
      std::size_t k = i;
      for (; k < text.size() && k < i + 3 && is_digit(text[k]); ++k) code = code * 10 + (text[k] - '0');
      if (code > 255) return Failure("the string has an invalid escape sequence (a decimal escape above 255)");
      value += static_cast<char>(code);
      i = k;
      continue;
    }
    return Failure("the string has an invalid escape sequence (\\" + std::string(1, e) + ")");
  }
}

// A decimal numeral at `at`: digits, an optional fraction, an optional
// exponent, at least one digit before the exponent. npos when there is none.
std::size_t scan_decimal(std::string_view text, std::size_t at) {
  std::size_t i = at;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::string_view::npos;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const std::size_t exponent_start = k;
    while (k < text.size() && is_digit(text[k])) ++k;
    if (k == exponent_start) return std::string_view::npos;
    i = k;
  }
  return i;
}

std::expected<Literal, std::string> scan_number(std::string_view text) {
  const std::size_t start = text[0] == '-' ? 1 : 0;
  if (start < text.size() && text[start] == '0' && start + 1 < text.size() &&
      (text[start + 1] == 'x' || text[start + 1] == 'X')) {
    return Failure("the value is a hexadecimal number; only decimal numbers are edited");
  }
  const std::size_t end = scan_decimal(text, start);
  // Lua reads letters, digits and points glued to a numeral as part of it.
  if (end == std::string_view::npos || (end < text.size() && (is_name_char(text[end]) || text[end] == '.'))) {
    return Failure("the value is a malformed number");
  }
  return Literal{LiteralKind::Number, QuoteStyle::None, end, std::string(text.substr(0, end)), false};
}

std::expected<Literal, std::string> scan_literal(std::string_view text) {
  const char c = text[0];
  if (c == '"' || c == '\'') {
    auto scanned = scan_quoted(text);
    if (!scanned) return Failure(std::move(scanned).error());
    return Literal{LiteralKind::String, c == '"' ? QuoteStyle::Double : QuoteStyle::Single, scanned->end,
                   std::move(scanned->value), scanned->replaced};
  }
  if (c == '[') {
    const std::optional<std::size_t> level = long_bracket_level(text, 0);
    if (!level) return Failure(std::string(NOT_A_LITERAL));
    const std::size_t open = *level + 2;
    const std::size_t line_end = text.find_first_of(LINE_BREAKS);
    const std::size_t end = long_bracket_end(text.substr(0, line_end), open, *level);
    if (end == std::string_view::npos) return Failure(std::string(LONG_STRING_OPEN));
    return Literal{LiteralKind::String, QuoteStyle::LongBracket, end,
                   std::string(text.substr(open, end - open - *level - 2)), false};
  }
  if (is_digit(c) || c == '.' || (c == '-' && text.size() > 1 && (is_digit(text[1]) || text[1] == '.'))) {
    return scan_number(text);
  }
  if (c == '{') return Failure("the value is a table, not a single literal");
  std::size_t name_end = 0;
  while (name_end < text.size() && is_name_char(text[name_end])) ++name_end;
  const std::string_view name = text.substr(0, name_end);
  const bool name_ends = name_end == text.size() || !is_name_char(text[name_end]);
  if ((name == "true" || name == "false") && name_ends) {
    return Literal{LiteralKind::Boolean, QuoteStyle::None, name_end, std::string(name), false};
  }
  if (name == "nil" && name_ends) return Failure("the value is nil, not a number, a string or a boolean");
  return Failure(std::string(NOT_A_LITERAL));
}

// What may follow a literal: blanks, one "," or ";", blanks, comments.
std::expected<void, std::string> check_trailer(std::string_view text, std::size_t at) {
  at = skip_blanks(text, at);
  bool separated = false;
  if (at < text.size() && (text[at] == ',' || text[at] == ';')) {
    separated = true;
    at = skip_blanks(text, at + 1);
  }
  while (at < text.size()) {
    if (text.substr(at, 2) != "--") {
      if (separated || is_line_break(text[at])) return Failure(std::string(CODE_AFTER));
      return Failure(std::string(EXPRESSION));
    }
    const std::optional<std::size_t> level = long_bracket_level(text, at + 2);
    const std::size_t line_end = text.find_first_of(LINE_BREAKS, at);
    if (!level) {
      // A comment to the end of the line; code after a line break in the
      // value text would be read by Lua on a line of its own.
      if (line_end == std::string_view::npos ||
          text.find_first_not_of(" \t\v\f\r\n", line_end) == std::string_view::npos) {
        return {};
      }
      return Failure(std::string(CODE_AFTER));
    }
    const std::size_t end = long_bracket_end(text.substr(0, line_end), at + 2 + *level + 2, *level);
    if (end == std::string_view::npos) {
      // A block comment running on: what comes after it still belongs to the
      // value unless a separator ended the value first.
      if (separated) return {};
      return Failure(std::string(CONTINUES));
    }
    at = skip_blanks(text, end);
  }
  return {};
}

// Whether the Lua code after `at` (the end of a value's line) goes on with the
// expression: after blanks, line ends and comments, a binary operator.
bool continues_below(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      ++at;
      continue;
    }
    if (text.substr(at, 2) != "--") break;
    at += 2;
    std::size_t level_end = at;
    if (level_end < text.size() && text[level_end] == '[') {
      ++level_end;
      while (level_end < text.size() && text[level_end] == '=') ++level_end;
    }
    if (level_end < text.size() && text[at] == '[' && text[level_end] == '[') {
      std::string closing = "]";
      closing.append(level_end - at - 1, '=');
      closing += ']';
      const std::size_t close = text.find(closing, level_end + 1);
      if (close == std::string_view::npos) return false;
      at = close + closing.size();
    } else {
      at = text.find_first_of("\r\n", at);  // Lua ends a line at either
    }
  }
  if (at >= text.size()) return false;
  if (std::string_view("+-*/%^.=~<>&|").find(text[at]) != std::string_view::npos) return true;
  for (std::string_view word : {"and", "or"}) {
    if (text.substr(at, word.size()) == word &&
        (at + word.size() == text.size() || !is_name_char(text[at + word.size()]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::expected<Literal, std::string> read_literal(std::string_view value_text) {
  if (value_text.empty() || value_text.starts_with("--") || is_line_break(value_text[0])) {
    return Failure(std::string(CONTINUES));
  }
  auto literal = scan_literal(value_text);
  if (!literal) return literal;
  if (auto trailer = check_trailer(value_text, literal->length); !trailer) return Failure(std::move(trailer).error());
  return literal;
}

std::string lua_string_literal(std::string_view text, QuoteStyle quote) {
  const char q = quote == QuoteStyle::Single ? '\'' : '"';
  std::string out;
  out.reserve(text.size() + 2);
  out += q;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (c == q) {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Three digits always, so a digit after the escape cannot join it.
      out += '\\';
      out += static_cast<char>('0' + byte / 100);
      out += static_cast<char>('0' + byte / 10 % 10);
      out += static_cast<char>('0' + byte % 10);
    } else {
      out += c;
    }
  }
  out += q;
  return out;
}

std::optional<std::string> lua_number_literal(double value, std::optional<int> max_decimals) {
  if (!std::isfinite(value)) return std::nullopt;
  std::string shortest = text::config_number(value);
  const std::size_t point = shortest.find('.');
  const std::size_t decimals = point == std::string::npos ? 0 : shortest.size() - point - 1;
  if (!max_decimals) return shortest;
  const int allowed = std::max(*max_decimals, 0);
  if (decimals <= static_cast<std::size_t>(allowed)) return shortest;

  // Rounded to the grid's decimals, then trailing zeros dropped.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, allowed);
  if (ec != std::errc()) return shortest;
  std::string fixed(buffer, end);
  if (fixed.find('.') != std::string::npos) {
    while (fixed.back() == '0') fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
  }
  if (fixed == "-0") fixed = "0";
  return fixed;
}

std::expected<Literal, std::string> editable_literal(std::string_view text, std::string_view value,
                                                    std::size_t value_end) {
  std::expected<Literal, std::string> literal = read_literal(value);
  if (!literal) return literal;
  const std::string_view after = value.substr(literal->length);
  const std::size_t first = after.find_first_not_of(" \t\v\f\r");
  const bool separated = first != std::string_view::npos && (after[first] == ',' || after[first] == ';');
  if (!separated && continues_below(text, value_end)) {
    return std::unexpected(std::string("the value continues on the next line"));
  }
  return literal;
}

}  // namespace dialsmith_core::lua
