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
#include "dialsmith_core/parser.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::parser {

using ast::ParamList;
using ast::ParamMap;
using ast::ParamValue;
using lexer::Token;
using lexer::TokenType;

namespace {

constexpr std::string_view kPrefix = "-- @ui:";

DialsmithError too_deep(std::size_t position) {
  return DialsmithError::parse("Nesting deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels", position);
}

// A NUMBER token as a double. The lexer's texts are digits with an optional
// fraction; one too large for a double becomes infinity, one too small zero.
Result<double> to_number(const Token& token) {
  const std::string& digits = token.value;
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
  if (token.token_type != expected) {
    std::string message = "Expected ";
    message += lexer::display_name(expected);
    message += ", got ";
    message += lexer::display_name(token.token_type);
    return fail(DialsmithError::parse(std::move(message), token.position));
  }
  ++current_;
  return token;
}

Result<ast::Annotation> Parser::parse_annotation() {
  auto kind_word = consume_token(TokenType::IDENTIFIER);
  if (!kind_word) return fail(std::move(kind_word.error()));

  ast::Annotation annotation;
  annotation.ui_type = ast::UiType::from(kind_word->value);

  if (current_token().token_type == TokenType::LPAREN) {
    ++current_;
    if (current_token().token_type != TokenType::RPAREN) {
      while (true) {
        auto param = parse_parameter();
        if (!param) return fail(std::move(param.error()));
        annotation.params.insert_or_assign(std::move(param->first), std::move(param->second));
        if (current_token().token_type != TokenType::COMMA) break;
        ++current_;
        if (current_token().token_type == TokenType::RPAREN) break;
      }
    }
    if (auto close = consume_token(TokenType::RPAREN); !close) return fail(std::move(close.error()));
  }

  // Trailing pairs (key=value after the parentheses). A pair that does not
  // parse is put back whole, and the check for EOF below reports its key.
  while (current_token().token_type == TokenType::IDENTIFIER) {
    const std::size_t saved = current_;
    std::string key = current_token().value;
    ++current_;
    if (current_token().token_type != TokenType::EQUAL) {
      current_ = saved;
      break;
    }
    ++current_;
    auto value = parse_value();
    if (!value) {
      current_ = saved;
      break;
    }
    annotation.params.insert_or_assign(std::move(key), std::move(*value));
    if (current_token().token_type == TokenType::COMMA) ++current_;
  }

  if (const Token& rest = current_token(); rest.token_type != TokenType::EOF_) {
    return fail(DialsmithError::parse("Unexpected token: " + std::string(lexer::display_name(rest.token_type)),
                                      rest.position));
  }

  if (auto valid = annotation.validate(); !valid) return fail(std::move(valid.error()));
  return annotation;
}

Result<std::pair<std::string, ParamValue>> Parser::parse_parameter() {
  auto key = consume_token(TokenType::IDENTIFIER);
  if (!key) return fail(std::move(key.error()));
  if (auto equal = consume_token(TokenType::EQUAL); !equal) return fail(std::move(equal.error()));
  auto value = parse_value();
  if (!value) return fail(std::move(value.error()));
  return std::pair<std::string, ParamValue>(std::move(key->value), std::move(*value));
}

Result<ParamValue> Parser::parse_value() { return parse_value_at_depth(0); }

Result<ParamValue> Parser::parse_object() { return parse_object_at_depth(1); }

// `depth` counts the lists and objects around this value.
Result<ParamValue> Parser::parse_value_at_depth(std::size_t depth) {
  const Token& token = current_token();
  switch (token.token_type) {
    case TokenType::LBRACKET:
      return parse_list(depth + 1);
    case TokenType::LBRACE:
      return parse_object_at_depth(depth + 1);
    case TokenType::STRING:
    case TokenType::IDENTIFIER: {
      // A bare word is a text value, like a quoted one.
      ParamValue value(token.value);
      ++current_;
      return value;
    }
    case TokenType::NUMBER: {
      auto number = to_number(token);
      if (!number) return fail(std::move(number.error()));
      ++current_;
      return ParamValue(*number);
    }
    case TokenType::BOOLEAN: {
      const bool value = token.value == "true";
      ++current_;
      return ParamValue(value);
    }
    default:
      return fail(DialsmithError::parse("Expected value, got " + std::string(lexer::display_name(token.token_type)),
                                        token.position));
  }
}

// `depth` is the nesting level this list opens (1 for a list at the top).
Result<ParamValue> Parser::parse_list(std::size_t depth) {
  const std::size_t position = current_token().position;
  if (auto open = consume_token(TokenType::LBRACKET); !open) return fail(std::move(open.error()));
  if (depth > MAX_NESTING_DEPTH) return fail(too_deep(position));

  ParamList list;
  if (current_token().token_type == TokenType::RBRACKET) {
    ++current_;
    return ParamValue(std::move(list));
  }
  while (true) {
    auto element = parse_value_at_depth(depth);
    if (!element) return fail(std::move(element.error()));
    list.push_back(std::move(*element));
    if (current_token().token_type != TokenType::COMMA) {
      if (auto close = consume_token(TokenType::RBRACKET); !close) return fail(std::move(close.error()));
      return ParamValue(std::move(list));
    }
    ++current_;
    if (current_token().token_type == TokenType::RBRACKET) {
      ++current_;
      return ParamValue(std::move(list));
    }
  }
}

// `depth` is the nesting level this object opens (1 for an object at the top).
Result<ParamValue> Parser::parse_object_at_depth(std::size_t depth) {
  const std::size_t position = current_token().position;
  if (auto open = consume_token(TokenType::LBRACE); !open) return fail(std::move(open.error()));
  if (depth > MAX_NESTING_DEPTH) return fail(too_deep(position));

  ParamMap map;
  if (current_token().token_type == TokenType::RBRACE) {
    ++current_;
    return ParamValue(std::move(map));
  }
  while (true) {
    auto key = consume_token(TokenType::IDENTIFIER);
    if (!key) return fail(std::move(key.error()));
    if (auto colon = consume_token(TokenType::COLON); !colon) return fail(std::move(colon.error()));
    auto value = parse_value_at_depth(depth);
    if (!value) return fail(std::move(value.error()));
    map.insert_or_assign(std::move(key->value), std::move(*value));
    if (current_token().token_type != TokenType::COMMA) break;
    ++current_;
    if (current_token().token_type == TokenType::RBRACE) break;
  }
  if (auto close = consume_token(TokenType::RBRACE); !close) return fail(std::move(close.error()));
  return ParamValue(std::move(map));
}

Result<ast::Annotation> parse_decorator_line(std::string_view line) {
  if (!line.starts_with(kPrefix)) {
    return fail(DialsmithError::invalid_decoration("Decorator must start with '" + std::string(kPrefix) + "'"));
  }
  const std::string_view body = text::trim(line.substr(kPrefix.size()));
  if (body.empty()) return fail(DialsmithError::invalid_decoration("Empty decorator annotation"));

  auto tokens = lexer::Lexer(body).tokenize();
  if (!tokens) return fail(std::move(tokens.error()));
  Parser parser(std::move(*tokens));
  return parser.parse_annotation();
}

}  // namespace dialsmith_core::parser
