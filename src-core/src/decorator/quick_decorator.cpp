// The decorator parser's quick path (contract in quick_decorator.h).
//
// The same grammar as parser.cpp, over an inline lexer with the lexer's own
// rules (blanks, maximal words, "true"/"false" as prefixes, strings without
// escapes), returning plain booleans: true only when the whole decorator is
// one the general parser accepts and this file writes exactly as
// ast::write_json does. Everything else is "not known here".
#include "quick_decorator.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {
namespace {

// Deeper lists and objects are left to the general parser, which has the
// real limit.
constexpr std::size_t kMaxDepth = 32;
// Objects and parameter lists with more names are left to the general
// parser too (the repeated-name check here is linear).
constexpr std::size_t kMaxNames = 32;
// Longer decorators are left to the general parser, which writes its JSON
// piece by piece instead of making room for all of it in advance.
constexpr std::size_t kMaxBody = 64 * 1024;

enum class Tok { Comma, Equal, LParen, RParen, LBracket, RBracket, LBrace, RBrace, Colon, String, Number, Word, Boolean, End, Bad };

struct Token {
  Tok type;
  std::string_view text;  // a String's text is without its quotes
};

// The lexer's character classes, one table lookup per byte.
enum : std::uint8_t { kBlank = 1, kDigit = 2, kWordStart = 4, kWordChar = 8 };

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) classes[c] = kBlank;
  for (unsigned c = '0'; c <= '9'; ++c) classes[c] = kDigit | kWordChar;
  for (unsigned c = 'a'; c <= 'z'; ++c) classes[c] = kWordStart | kWordChar;
  for (unsigned c = 'A'; c <= 'Z'; ++c) classes[c] = kWordStart | kWordChar;
  classes['_'] = kWordStart | kWordChar;
  return classes;
}();

bool has_class(char c, std::uint8_t mask) { return (kClasses[static_cast<unsigned char>(c)] & mask) != 0; }
bool is_blank(char c) { return has_class(c, kBlank); }
bool is_digit(char c) { return has_class(c, kDigit); }
bool is_word_start(char c) { return has_class(c, kWordStart); }
bool is_word_char(char c) { return has_class(c, kWordChar); }

// The JSON text, written straight into room made in advance. A write that
// does not fit is dropped and marks the text as cut short; the caller then
// makes more room and starts again.
class Out {
 public:
  Out(char* begin, char* end) : at_(begin), end_(end) {}

  void put(char c) {
    if (at_ == end_) return cut();
    *at_++ = c;
  }
  void put(std::string_view text) {
    if (room() < text.size()) return cut();
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void spaces(std::size_t count) {
    if (room() < count + 8) {
      if (room() < count) return cut();
      std::memset(at_, ' ', count);
    } else {
      // Whole words of spaces; the few past the count are written over next.
      constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
      for (std::size_t i = 0; i < count; i += 8) std::memcpy(at_ + i, &kEightSpaces, 8);
    }
    at_ += count;
  }
  void string(std::string_view text) {
    if (room() < json::json_string_bound(text.size())) return cut();
    at_ = json::write_json_string(at_, text);
  }

  char* end() const { return at_; }
  bool cut_short() const { return cut_short_; }

 private:
  std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }
  void cut() { cut_short_ = true; }

  char* at_;
  char* end_;
  bool cut_short_ = false;
};

// The names of one parameter list or object, to find a repeated one. The
// slots past the count are never read, so they are left uninitialised
// (clearing them cost more than the whole check).
class Names {
 public:
  // False when the name was there already or there are too many to check.
  bool add(std::string_view name) {
    if (count_ == kMaxNames) return false;
    if (contains(name)) return false;
    names_[count_++] = {name.data(), name.size()};
    return true;
  }
  bool contains(std::string_view name) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (std::string_view(names_[i].data, names_[i].size) == name) return true;
    }
    return false;
  }
  std::size_t size() const { return count_; }

 private:
  struct Name {
    const char* data;
    std::size_t size;
  };
  Name names_[kMaxNames];
  std::size_t count_ = 0;
};

// With kEmit the JSON is appended to `out` as the grammar goes; without,
// the decorator is only checked.
template <bool kEmit>
class Quick {
 public:
  Quick(std::string_view body, Out* out) : in_(body), out_(out) { advance(); }

  // body := WORD [ "(" params ")" ] { WORD "=" value [","] } END
  bool annotation(std::size_t depth) {
    if (token_.type != Tok::Word) return false;
    const std::string_view kind_word = token_.text;
    const ast::UiType::Kind kind = ast::UiType::kind_of(kind_word);
    advance();

    if constexpr (kEmit) {
      out_->put("{\n");
      indent(depth + 1);
      out_->put("\"ui_type\": ");
      if (kind == ast::UiType::Kind::Custom) {
        out_->put("{\n");
        indent(depth + 2);
        out_->put("\"custom\": ");
        quoted_word(kind_word);
        out_->put('\n');
        indent(depth + 1);
        out_->put('}');
      } else {
        quoted_word(kind_word);  // a fixed kind's text is its name
      }
      out_->put(",\n");
      indent(depth + 1);
      out_->put("\"params\": {");
    }

    Names names;
    if (token_.type == Tok::LParen) {
      advance();
      if (token_.type != Tok::RParen) {
        while (true) {
          if (!parameter(names, depth + 2)) return false;
          if (token_.type != Tok::Comma) break;
          advance();
          if (token_.type == Tok::RParen) break;
        }
      }
      if (token_.type != Tok::RParen) return false;
      advance();
    }
    // Pairs after the parentheses; one that does not parse fails the whole
    // decorator in the general parser as well.
    while (token_.type == Tok::Word) {
      if (!parameter(names, depth + 2)) return false;
      if (token_.type == Tok::Comma) advance();
    }
    if (token_.type != Tok::End) return false;

    auto has = [&](std::string_view name) { return names.contains(name); };
    if (!ast::validate_parameters(kind, has)) return false;

    if constexpr (kEmit) {
      close(names.size(), depth + 1, '}');
      out_->put('\n');
      indent(depth);
      out_->put('}');
    }
    return true;
  }

 private:
  // WORD "=" value, a member of the params object whose members sit at `level`.
  bool parameter(Names& names, std::size_t level) {
    if (token_.type != Tok::Word) return false;
    const std::string_view key = token_.text;
    if (!names.add(key)) return false;
    advance();
    if (token_.type != Tok::Equal) return false;
    advance();
    if constexpr (kEmit) member(names.size(), level, key);
    return value(level, 0);
  }

  // A value whose lines are indented for `level`, inside `nesting` lists
  // and objects of the decorator.
  bool value(std::size_t level, std::size_t nesting) {
    switch (token_.type) {
      case Tok::LBracket:
        return list(level, nesting + 1);
      case Tok::LBrace:
        return object(level, nesting + 1);
      case Tok::String:
      case Tok::Word:
        if constexpr (kEmit) out_->string(token_.text);
        break;
      case Tok::Boolean:
        if constexpr (kEmit) out_->put(token_.text);
        break;
      case Tok::Number:
        if constexpr (kEmit) {
          if (!number(token_.text)) return false;
        }
        break;
      default:
        return false;
    }
    advance();
    return true;
  }

  bool list(std::size_t level, std::size_t nesting) {
    if (nesting > kMaxDepth) return false;
    advance();  // [
    if constexpr (kEmit) out_->put('[');
    std::size_t count = 0;
    if (token_.type != Tok::RBracket) {
      while (true) {
        if constexpr (kEmit) element(count, level + 1);
        ++count;
        if (!value(level + 1, nesting)) return false;
        if (token_.type != Tok::Comma) break;
        advance();
        if (token_.type == Tok::RBracket) break;
      }
    }
    if (token_.type != Tok::RBracket) return false;
    advance();
    if constexpr (kEmit) close(count, level, ']');
    return true;
  }

  bool object(std::size_t level, std::size_t nesting) {
    if (nesting > kMaxDepth) return false;
    advance();  // {
    if constexpr (kEmit) out_->put('{');
    Names names;
    if (token_.type != Tok::RBrace) {
      while (true) {
        if (token_.type != Tok::Word) return false;
        const std::string_view key = token_.text;
        if (!names.add(key)) return false;
        advance();
        if (token_.type != Tok::Colon) return false;
        advance();
        if constexpr (kEmit) member(names.size(), level + 1, key);
        if (!value(level + 1, nesting)) return false;
        if (token_.type != Tok::Comma) break;
        advance();
        if (token_.type == Tok::RBrace) break;
      }
    }
    if (token_.type != Tok::RBrace) return false;
    advance();
    if constexpr (kEmit) close(names.size(), level, '}');
    return true;
  }

  // A NUMBER token as the JSON writer prints its double. Whole numbers of up
  // to 15 significant digits and short fractions are exact here; longer
  // digit texts are left to the general parser.
  bool number(std::string_view digits) {
    const std::size_t point = digits.find('.');
    const std::size_t first = digits.find_first_not_of('0');
    if (point == std::string_view::npos && first != std::string_view::npos && digits.size() - first <= 15) {
      out_->put(digits.substr(first));
      out_->put(".0");
      return true;
    }
    if (digits.size() > 16) return false;
    double value = 0.0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || ptr != end) return false;
    out_->put(text::json_number(value));
    return true;
  }

  // The inline lexer: one token per call, the lexer's rules.
  void advance() {
    const std::size_t n = in_.size();
    while (pos_ < n && is_blank(in_[pos_])) ++pos_;
    if (pos_ == n) {
      token_ = {Tok::End, {}};
      return;
    }
    const std::size_t start = pos_;
    const char c = in_[pos_];
    Tok punct = Tok::Bad;
    switch (c) {
      case ',': punct = Tok::Comma; break;
      case '=': punct = Tok::Equal; break;
      case '(': punct = Tok::LParen; break;
      case ')': punct = Tok::RParen; break;
      case '[': punct = Tok::LBracket; break;
      case ']': punct = Tok::RBracket; break;
      case '{': punct = Tok::LBrace; break;
      case '}': punct = Tok::RBrace; break;
      case ':': punct = Tok::Colon; break;
      default: break;
    }
    if (punct != Tok::Bad) {
      ++pos_;
      token_ = {punct, {}};
      return;
    }
    if (c == '"') {
      const void* close = std::memchr(in_.data() + start + 1, '"', n - start - 1);
      if (close == nullptr) {
        token_ = {Tok::Bad, {}};
        return;
      }
      const auto end = static_cast<std::size_t>(static_cast<const char*>(close) - in_.data());
      pos_ = end + 1;
      token_ = {Tok::String, in_.substr(start + 1, end - start - 1)};
      return;
    }
    if (is_digit(c)) {
      while (pos_ < n && is_digit(in_[pos_])) ++pos_;
      if (pos_ + 1 < n && in_[pos_] == '.' && is_digit(in_[pos_ + 1])) {
        ++pos_;
        while (pos_ < n && is_digit(in_[pos_])) ++pos_;
      }
      token_ = {Tok::Number, in_.substr(start, pos_ - start)};
      return;
    }
    const std::string_view rest = in_.substr(start);
    if (rest.starts_with("true") || rest.starts_with("false")) {
      pos_ += c == 't' ? 4 : 5;
      token_ = {Tok::Boolean, in_.substr(start, pos_ - start)};
      return;
    }
    if (is_word_start(c)) {
      while (pos_ < n && is_word_char(in_[pos_])) ++pos_;
      token_ = {Tok::Word, in_.substr(start, pos_ - start)};
      return;
    }
    token_ = {Tok::Bad, {}};
  }

  void indent(std::size_t level) { out_->spaces(level * 2); }

  // Words hold only letters, digits and underscores: nothing to escape.
  void quoted_word(std::string_view word) {
    out_->put('"');
    out_->put(word);
    out_->put('"');
  }

  // The start of the `count`th member (1-based) of an object at `level`.
  void member(std::size_t count, std::size_t level, std::string_view key) {
    element(count - 1, level);
    quoted_word(key);
    out_->put(": ");
  }

  // The separator before an element, given how many came before it.
  void element(std::size_t before, std::size_t level) {
    if (before > 0) out_->put(',');
    out_->put('\n');
    indent(level);
  }

  // The end of a container at `level` that holds `count` members.
  void close(std::size_t count, std::size_t level, char bracket) {
    if (count > 0) {
      out_->put('\n');
      indent(level);
    }
    out_->put(bracket);
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  Out* out_;  // null when only checking
  Token token_{Tok::End, {}};
};

// The body after the prefix, blanks skipped by the lexer; empty when the
// line is not a decorator (left to the general parser).
std::string_view body_of(std::string_view line) {
  if (!line.starts_with(DECORATOR_PREFIX)) return {};
  return line.substr(DECORATOR_PREFIX.size());
}

}  // namespace

bool quick_check_decorator_line(std::string_view line) {
  const std::string_view body = body_of(line);
  if (body.empty()) return false;
  return Quick<false>(body, nullptr).annotation(0);
}

bool decorator_line_parses(std::string_view line) { return check_decorator_line(line).has_value(); }

Result<void> append_annotation_json(std::string_view line, std::size_t depth, std::string& out) {
  if (quick_annotation_json(line, depth, out)) return {};
  auto annotation = parse_decorator_line(line);
  if (!annotation) return fail(std::move(annotation.error()));
  json::JsonWriter writer;
  writer.continue_at(depth);
  ast::write_json(writer, *annotation);
  out += writer.str();
  return {};
}

bool quick_annotation_json(std::string_view line, std::size_t depth, std::string& out) {
  const std::string_view body = body_of(line);
  if (body.empty() || body.size() > kMaxBody) return false;
  // Room for the usual decorator; one that needs more is written again.
  std::size_t room = 256 + body.size() * 8 + depth * 16;
  for (int attempt = 0; attempt < 4; ++attempt, room *= 4) {
    const std::size_t start = out.size();
    bool known = false;
    bool cut_short = false;
    out.resize_and_overwrite(start + room, [&](char* data, std::size_t size) {
      Out text(data + start, data + size);
      known = Quick<true>(body, &text).annotation(depth);
      cut_short = text.cut_short();
      return known && !cut_short ? static_cast<std::size_t>(text.end() - data) : start;
    });
    // The grammar's answer does not depend on the room; only a known
    // decorator that ran out of it is written again.
    if (!cut_short || !known) return known;
  }
  return false;
}

}  // namespace dialsmith_core::parser
