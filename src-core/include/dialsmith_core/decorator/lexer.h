// The decorator lexer: the body of one decorator ("slider(min=8, max=72)")
// into tokens, in one pass, always ending with EOF. Positions are byte offsets
// into the body. `Lexer` gives the whole token list; `TokenCursor`, which it
// is built on, one token at a time for the parser's fast path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/base/error.h"

namespace dialsmith_core::lexer {

enum class TokenType {
  COMMA,
  EQUAL,
  LPAREN,
  RPAREN,
  LBRACKET,
  RBRACKET,
  LBRACE,
  RBRACE,
  COLON,
  STRING,
  NUMBER,
  IDENTIFIER,
  BOOLEAN,
  EOF_,  // displayed as "EOF"
};

// "COMMA", ..., "EOF".
std::string_view display_name(TokenType type);

struct Token {
  TokenType token_type;
  std::string value;
  std::size_t position;

  friend bool operator==(const Token&, const Token&) = default;
};

// A token whose text is a view into the body.
struct TokenView {
  TokenType token_type;
  std::string_view value;
  std::size_t position;
};

// The lexer as a cursor: one token per call, nothing allocated. After the
// last token every call gives EOF (at the end of the body). A character that
// begins no token gives the Parse error `tokenize` reports, and the cursor
// stays before it.
class TokenCursor {
 public:
  explicit TokenCursor(std::string_view input) : input_(input) {}

  Result<TokenView> next();

  // Where the next token's search starts; `seek` goes back to such a place.
  std::size_t offset() const { return offset_; }
  void seek(std::size_t offset) { offset_ = offset; }

 private:
  std::string_view input_;
  std::size_t offset_ = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view input) : input_(input) {}

  // All tokens, the last one EOF, or a Parse error at the first character
  // that begins no token ("Unexpected character: 'x'").
  Result<std::vector<Token>> tokenize() const;

 private:
  std::string input_;
};

}  // namespace dialsmith_core::lexer
