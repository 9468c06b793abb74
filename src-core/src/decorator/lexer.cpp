// The decorator lexer: one pass over the body, a token per match, EOF at the end.
#include "dialsmith_core/decorator/lexer.h"

#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::lexer {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word_start(char c) { return is_letter(c) || c == '_'; }
bool is_word_char(char c) { return is_word_start(c) || is_digit(c); }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the UTF-8 character starting at `offset`, so an error message can
// quote the whole character. A malformed sequence counts as its first byte
// alone: the lexer never reads past the input whatever bytes it is given.
std::size_t char_length(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  }
  if (lead > 0xF4 || offset + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(text[offset + i])) return 1;
  }
  return length;
}

TokenType punctuation(char c, bool& matched) {
  matched = true;
  switch (c) {
    case ',': return TokenType::COMMA;
    case '=': return TokenType::EQUAL;
    case '(': return TokenType::LPAREN;
    case ')': return TokenType::RPAREN;
    case '[': return TokenType::LBRACKET;
    case ']': return TokenType::RBRACKET;
    case '{': return TokenType::LBRACE;
    case '}': return TokenType::RBRACE;
    case ':': return TokenType::COLON;
    default: matched = false; return TokenType::EOF_;
  }
}

}  // namespace

std::string_view display_name(TokenType type) {
  switch (type) {
    case TokenType::COMMA: return "COMMA";
    case TokenType::EQUAL: return "EQUAL";
    case TokenType::LPAREN: return "LPAREN";
    case TokenType::RPAREN: return "RPAREN";
    case TokenType::LBRACKET: return "LBRACKET";
    case TokenType::RBRACKET: return "RBRACKET";
    case TokenType::LBRACE: return "LBRACE";
    case TokenType::RBRACE: return "RBRACE";
    case TokenType::COLON: return "COLON";
    case TokenType::STRING: return "STRING";
    case TokenType::NUMBER: return "NUMBER";
    case TokenType::IDENTIFIER: return "IDENTIFIER";
    case TokenType::BOOLEAN: return "BOOLEAN";
    case TokenType::EOF_: return "EOF";
  }
  return "EOF";
}

Result<TokenView> TokenCursor::next() {
  const std::string_view in = input_;
  const std::size_t n = in.size();
  std::size_t i = offset_;
  while (i < n && is_blank(in[i])) ++i;
  if (i == n) {
    offset_ = n;
    return TokenView{TokenType::EOF_, {}, n};
  }
  const std::size_t start = i;
  const char c = in[i];

  bool matched = false;
  const TokenType punct = punctuation(c, matched);
  if (matched) {
    offset_ = i + 1;
    return TokenView{punct, in.substr(start, 1), start};
  }
  if (c == '"') {
    // No escapes: the string ends at the next double quote. Without one the
    // opening quote begins no token.
    const std::size_t close = in.find('"', i + 1);
    if (close != std::string_view::npos) {
      offset_ = close + 1;
      return TokenView{TokenType::STRING, in.substr(i + 1, close - i - 1), start};
    }
  } else if (is_digit(c)) {
    while (i < n && is_digit(in[i])) ++i;
    // The fraction only counts with at least one digit after the point.
    if (i + 1 < n && in[i] == '.' && is_digit(in[i + 1])) {
      ++i;
      while (i < n && is_digit(in[i])) ++i;
    }
    offset_ = i;
    return TokenView{TokenType::NUMBER, in.substr(start, i - start), start};
  } else if (in.substr(i).starts_with("true") || in.substr(i).starts_with("false")) {
    // Booleans are prefixes: "trueColor" is true followed by Color.
    const std::size_t length = c == 't' ? 4 : 5;
    offset_ = i + length;
    return TokenView{TokenType::BOOLEAN, in.substr(i, length), start};
  } else if (is_word_start(c)) {
    while (i < n && is_word_char(in[i])) ++i;
    offset_ = i;
    return TokenView{TokenType::IDENTIFIER, in.substr(start, i - start), start};
  }

  offset_ = start;
  std::string message = "Unexpected character: '";
  message += in.substr(i, char_length(in, i));
  message += '\'';
  return fail(DialsmithError::parse(std::move(message), start));
}

Result<std::vector<Token>> Lexer::tokenize() const {
  std::vector<Token> tokens;
  tokens.reserve(input_.size() / 4 + 2);  // a decorator averages more than four bytes per token
  TokenCursor cursor(input_);
  while (true) {
    auto token = cursor.next();
    if (!token) return fail(std::move(token.error()));
    tokens.push_back({token->token_type, std::string(token->value), token->position});
    if (token->token_type == TokenType::EOF_) return tokens;
  }
}

}  // namespace dialsmith_core::lexer
