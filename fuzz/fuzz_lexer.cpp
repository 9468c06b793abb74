// Fuzzes the decorator lexer with any bytes: it must end with a token list or
// a Parse error inside the input, and the tokens must lie within the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialsmith_core/decorator/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto tokens = dialsmith_core::lexer::Lexer(body).tokenize();
  if (!tokens) {
    if (tokens.error().position() >= size) std::abort();
    return 0;
  }
  if (tokens->empty() || tokens->back().token_type != dialsmith_core::lexer::TokenType::EOF_ ||
      tokens->back().position != size) {
    std::abort();
  }
  std::size_t last = 0;
  for (const auto& token : *tokens) {
    if (token.position < last || token.position + token.value.size() > size) std::abort();
    last = token.position;
  }
  return 0;
}
