// The decorator lexer: the body of one decorator ("slider(min=8, max=72)")
// into tokens, in one pass, always ending with EOF. Positions are byte offsets
// into the body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/error.h"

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
