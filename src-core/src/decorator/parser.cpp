// The decorator parser: a recursive-descent parser over the lexer's tokens.
//
//   body      := IDENTIFIER [ "(" params ")" ] { IDENTIFIER "=" value [","] } EOF
//   params    := [ param { "," param } [","] ]
//   param     := IDENTIFIER "=" value
//   value     := list | object | STRING | NUMBER | IDENTIFIER | BOOLEAN
//   list      := "[" [ value { "," value } [","] ] "]"
//   object    := "{" [ entry { "," entry } [","] ] "}"
//   entry     := IDENTIFIER ":" value
//
// Lists and objects recurse one level per bracket; MAX_NESTING_DEPTH bounds
// that so no decorator can exhaust the stack.
//
// One grammar serves three callers. The public `Parser` walks a token list
// made in advance. `parse_decorator_line` and `check_decorator_line` walk a
// cursor that lexes as it goes, with no token list (a lexing error still wins
// over a parse error, as with a token list); `check_decorator_line` builds no
// values at all.
#include "dialsmith_core/decorator/parser.h"

#include "quick_decorator.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {

using ast::ParamList;
using ast::ParamMap;
using ast::ParamValue;
using lexer::Token;
using lexer::TokenType;
using lexer::TokenView;

namespace {


DialsmithError too_deep(std::size_t position) {
  return DialsmithError::parse("Nesting deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels", position);
}

// A NUMBER token as a double. The lexer's texts are digits with an optional
// fraction; one too large for a double becomes infinity, one too small zero.
Result<double> to_number(const TokenView& token) {
  const std::string_view digits = token.value;
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Out of range without an exponent: huge when a non-zero digit stands
    // before the point, otherwise a fraction too small to represent.
    bool huge = false;
    for (const char c : digits) {
      if (c == '.') break;
      if (c >= '1' && c <= '9') huge = true;
    }
    return huge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (ec != std::errc{}) {
    return fail(DialsmithError::parse("Invalid number: " + std::make_error_code(ec).message(), token.position));
  }
  if (ptr != end) {
    return fail(DialsmithError::parse("Invalid number: invalid digit found in string", token.position));
  }
  return value;
}

DialsmithError unexpected(TokenType expected, TokenType got, std::size_t position) {
  std::string message = "Expected ";
  message += lexer::display_name(expected);
  message += ", got ";
  message += lexer::display_name(got);
  return DialsmithError::parse(std::move(message), position);
}

// Tokens from a list made in advance (ending with EOF); past its end the
// last token repeats.
class ListSource {
 public:
  ListSource(const std::vector<Token>& tokens, std::size_t& current) : tokens_(tokens), current_(current) {}
  TokenView peek() const {
    const Token& token = current_ < tokens_.size() ? tokens_[current_] : tokens_.back();
    return {token.token_type, token.value, token.position};
  }
  void advance() { ++current_; }
  std::size_t mark() const { return current_; }
  void reset(std::size_t mark) { current_ = mark; }

 private:
  const std::vector<Token>& tokens_;
  std::size_t& current_;
};

// Tokens lexed as the grammar asks for them. A character that begins no
// token stops the cursor there and shows as a COLON token at its position,
// again and again: the grammar, which must end at EOF, then fails, and the
// caller reports the lexing error instead (see parse_with_cursor).
class CursorSource {
 public:
  explicit CursorSource(std::string_view body) : cursor_(body) { advance(); }
  const TokenView& peek() const { return token_; }
  void advance() {
    auto token = cursor_.next();
    token_ = token ? *token : TokenView{TokenType::COLON, {}, cursor_.offset()};
  }
  std::size_t mark() const { return token_.position; }
  void reset(std::size_t mark) {
    cursor_.seek(mark);
    advance();
  }

 private:
  lexer::TokenCursor cursor_;
  TokenView token_{TokenType::EOF_, {}, 0};
};

// Runs the lexer over the whole body: its first error, if any.
Result<void> check_lexing(std::string_view body) {
  lexer::TokenCursor cursor(body);
  while (true) {
    auto token = cursor.next();
    if (!token) return fail(std::move(token.error()));
    if (token->token_type == TokenType::EOF_) return {};
  }
}

// What the checking grammar makes of a value: nothing.
struct NoValue {};

// The names of the top-level parameters a checking parse has seen, for the
// validation; a few live inline, so a decorator allocates nothing.
class SeenNames {
 public:
  void add(std::string_view name) {
    if (inline_count_ < inline_.size()) {
      inline_[inline_count_++] = name;
    } else {
      more_.push_back(name);
    }
  }
  bool contains(std::string_view name) const {
    for (std::size_t i = 0; i < inline_count_; ++i) {
      if (inline_[i] == name) return true;
    }
    for (const std::string_view seen : more_) {
      if (seen == name) return true;
    }
    return false;
  }

 private:
  std::array<std::string_view, 8> inline_{};
  std::size_t inline_count_ = 0;
  std::vector<std::string_view> more_;
};

// The grammar over a token source. With `kBuild` it makes the ParamValues
// and the Annotation; without, it only walks the tokens and validates.
template <typename Source, bool kBuild>
class Grammar {
 public:
  using Value = std::conditional_t<kBuild, ParamValue, NoValue>;
  using AnnotationResult = std::conditional_t<kBuild, ast::Annotation, NoValue>;

  explicit Grammar(Source& source) : source_(source) {}

  Result<void> expect(TokenType expected) {
    const TokenView token = source_.peek();
    if (token.token_type != expected) return fail(unexpected(expected, token.token_type, token.position));
    source_.advance();
    return {};
  }

  Result<AnnotationResult> annotation() {
    const TokenView kind_word = source_.peek();
    if (auto kind = expect(TokenType::IDENTIFIER); !kind) return fail(std::move(kind.error()));

    AnnotationResult annotation;
    [[maybe_unused]] SeenNames names;
    [[maybe_unused]] ast::UiType::Kind kind = ast::UiType::kind_of(kind_word.value);
    if constexpr (kBuild) annotation.ui_type = ast::UiType::from(kind_word.value);
    auto add = [&](std::string_view key, Value&& value) {
      if constexpr (kBuild) {
        annotation.params.insert_or_assign(std::string(key), std::move(value));
      } else {
        names.add(key);
      }
    };

    if (peek_type() == TokenType::LPAREN) {
      source_.advance();
      if (peek_type() != TokenType::RPAREN) {
        while (true) {
          auto param = parameter();
          if (!param) return fail(std::move(param.error()));
          add(param->first, std::move(param->second));
          if (peek_type() != TokenType::COMMA) break;
          source_.advance();
          if (peek_type() == TokenType::RPAREN) break;
        }
      }
      if (auto close = expect(TokenType::RPAREN); !close) return fail(std::move(close.error()));
    }

    // Trailing pairs (key=value after the parentheses). A pair that does not
    // parse is put back whole, and the check for EOF below reports its key.
    while (peek_type() == TokenType::IDENTIFIER) {
      const std::size_t saved = source_.mark();
      const std::string_view key = source_.peek().value;
      source_.advance();
      if (peek_type() != TokenType::EQUAL) {
        source_.reset(saved);
        break;
      }
      source_.advance();
      auto value = this->value(0);
      if (!value) {
        source_.reset(saved);
        break;
      }
      add(key, std::move(*value));
      if (peek_type() == TokenType::COMMA) source_.advance();
    }

    if (const TokenView rest = source_.peek(); rest.token_type != TokenType::EOF_) {
      return fail(DialsmithError::parse("Unexpected token: " + std::string(lexer::display_name(rest.token_type)),
                                        rest.position));
    }

    if constexpr (kBuild) {
      if (auto valid = annotation.validate(); !valid) return fail(std::move(valid.error()));
    } else {
      auto valid = ast::validate_parameters(kind, [&](std::string_view name) { return names.contains(name); });
      if (!valid) return fail(std::move(valid.error()));
    }
    return annotation;
  }

  // The key is a view into the token source.
  Result<std::pair<std::string_view, Value>> parameter() {
    const std::string_view key = source_.peek().value;
    if (auto word = expect(TokenType::IDENTIFIER); !word) return fail(std::move(word.error()));
    if (auto equal = expect(TokenType::EQUAL); !equal) return fail(std::move(equal.error()));
    auto value = this->value(0);
    if (!value) return fail(std::move(value.error()));
    return std::pair<std::string_view, Value>(key, std::move(*value));
  }

  // `depth` counts the lists and objects around this value.
  Result<Value> value(std::size_t depth) {
    const TokenView token = source_.peek();
    switch (token.token_type) {
      case TokenType::LBRACKET:
        return list(depth + 1);
      case TokenType::LBRACE:
        return object(depth + 1);
      case TokenType::STRING:
      case TokenType::IDENTIFIER:
        // A bare word is a text value, like a quoted one.
        source_.advance();
        if constexpr (kBuild) {
          return ParamValue(std::string(token.value));
        } else {
          return NoValue{};
        }
      case TokenType::NUMBER: {
        source_.advance();
        if constexpr (kBuild) {
          auto number = to_number(token);
          if (!number) return fail(std::move(number.error()));
          return ParamValue(*number);
        } else {
          return NoValue{};  // every digit text converts
        }
      }
      case TokenType::BOOLEAN:
        source_.advance();
        if constexpr (kBuild) {
          return ParamValue(token.value == "true");
        } else {
          return NoValue{};
        }
      default:
        return fail(DialsmithError::parse("Expected value, got " + std::string(lexer::display_name(token.token_type)),
                                          token.position));
    }
  }

  // `depth` is the nesting level this list opens (1 for a list at the top).
  Result<Value> list(std::size_t depth) {
    const std::size_t position = source_.peek().position;
    if (auto open = expect(TokenType::LBRACKET); !open) return fail(std::move(open.error()));
    if (depth > MAX_NESTING_DEPTH) return fail(too_deep(position));

    [[maybe_unused]] ParamList list;
    auto done = [&]() -> Value {
      if constexpr (kBuild) {
        return ParamValue(std::move(list));
      } else {
        return NoValue{};
      }
    };
    if (peek_type() == TokenType::RBRACKET) {
      source_.advance();
      return done();
    }
    while (true) {
      auto element = value(depth);
      if (!element) return fail(std::move(element.error()));
      if constexpr (kBuild) list.push_back(std::move(*element));
      if (peek_type() != TokenType::COMMA) {
        if (auto close = expect(TokenType::RBRACKET); !close) return fail(std::move(close.error()));
        return done();
      }
      source_.advance();
      if (peek_type() == TokenType::RBRACKET) {
        source_.advance();
        return done();
      }
    }
  }

  // `depth` is the nesting level this object opens (1 for an object at the top).
  Result<Value> object(std::size_t depth) {
    const std::size_t position = source_.peek().position;
    if (auto open = expect(TokenType::LBRACE); !open) return fail(std::move(open.error()));
    if (depth > MAX_NESTING_DEPTH) return fail(too_deep(position));

    [[maybe_unused]] ParamMap map;
    if (peek_type() == TokenType::RBRACE) {
      source_.advance();
    } else {
      while (true) {
        const std::string_view key = source_.peek().value;
        if (auto word = expect(TokenType::IDENTIFIER); !word) return fail(std::move(word.error()));
        if (auto colon = expect(TokenType::COLON); !colon) return fail(std::move(colon.error()));
        auto element = value(depth);
        if (!element) return fail(std::move(element.error()));
        if constexpr (kBuild) map.insert_or_assign(std::string(key), std::move(*element));
        if (peek_type() != TokenType::COMMA) break;
        source_.advance();
        if (peek_type() == TokenType::RBRACE) break;
      }
      if (auto close = expect(TokenType::RBRACE); !close) return fail(std::move(close.error()));
    }
    if constexpr (kBuild) {
      return ParamValue(std::move(map));
    } else {
      return NoValue{};
    }
  }

 private:
  TokenType peek_type() const { return source_.peek().token_type; }

  Source& source_;
};

// The body of a decorator line, or the error for a line that has none.
Result<std::string_view> decorator_body(std::string_view line) {
  if (!line.starts_with(DECORATOR_PREFIX)) {
    return fail(DialsmithError::invalid_decoration("Decorator must start with '" + std::string(DECORATOR_PREFIX) + "'"));
  }
  const std::string_view body = text::trim(line.substr(DECORATOR_PREFIX.size()));
  if (body.empty()) return fail(DialsmithError::invalid_decoration("Empty decorator annotation"));
  return body;
}

// The grammar over a cursor on the body. A body that does not lex fails
// with its lexing error whatever the grammar found, as a token list would
// (it is made before any parsing); a grammar that succeeds has lexed the
// whole body, so only a failure needs the second look.
template <bool kBuild>
auto parse_with_cursor(std::string_view body) {
  CursorSource source(body);
  auto result = Grammar<CursorSource, kBuild>(source).annotation();
  if (!result) {
    if (auto lexed = check_lexing(body); !lexed) return decltype(result)(fail(std::move(lexed.error())));
  }
  return result;
}

}  // namespace

Parser::Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {
  // The grammar relies on a final EOF; a hand-made token list gets one.
  if (tokens_.empty() || tokens_.back().token_type != TokenType::EOF_) {
    const std::size_t position = tokens_.empty() ? 0 : tokens_.back().position + tokens_.back().value.size();
    tokens_.push_back({TokenType::EOF_, std::string(), position});
  }
}

const Token& Parser::current_token() const {
  return current_ < tokens_.size() ? tokens_[current_] : tokens_.back();
}

Result<Token> Parser::consume_token(TokenType expected) {
  const Token& token = current_token();
  if (token.token_type != expected) return fail(unexpected(expected, token.token_type, token.position));
  ++current_;
  return token;
}

Result<ast::Annotation> Parser::parse_annotation() {
  ListSource source(tokens_, current_);
  return Grammar<ListSource, true>(source).annotation();
}

Result<std::pair<std::string, ParamValue>> Parser::parse_parameter() {
  ListSource source(tokens_, current_);
  auto param = Grammar<ListSource, true>(source).parameter();
  if (!param) return fail(std::move(param.error()));
  return std::pair<std::string, ParamValue>(std::string(param->first), std::move(param->second));
}

Result<ParamValue> Parser::parse_value() {
  ListSource source(tokens_, current_);
  return Grammar<ListSource, true>(source).value(0);
}

Result<ParamValue> Parser::parse_object() {
  ListSource source(tokens_, current_);
  return Grammar<ListSource, true>(source).object(1);
}

Result<ast::Annotation> parse_decorator_line(std::string_view line) {
  auto body = decorator_body(line);
  if (!body) return fail(std::move(body.error()));
  return parse_with_cursor<true>(*body);
}

Result<void> check_decorator_line(std::string_view line) {
  if (quick_check_decorator_line(line)) return {};
  auto body = decorator_body(line);
  if (!body) return fail(std::move(body.error()));
  auto checked = parse_with_cursor<false>(*body);
  if (!checked) return fail(std::move(checked.error()));
  return {};
}

}  // namespace dialsmith_core::parser
