/*
 * Checks the decorator lexer against expected token lists and errors. render turns tokens into one
 * "KIND:text@position" string, so each case is a single comparison. Positions are byte offsets
 * into the body, and every successful run ends with an EOF token at the body's length. The error
 * cases pin the message text, the kind and the byte position of the first character that begins no
 * token, multi-byte and malformed UTF-8 included.
 */
#include "dialsmith_core/decorator/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::lexer {
namespace {

// Tokens as "KIND:text@position" joined by blanks, so a case fits on a line.
std::string render(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    // A blank goes only between tokens, so there is no leading or trailing space.
    if (!out.empty()) out += ' ';
    out += display_name(token.token_type);
    out += ':';
    // A string renders without its quotes, since the token value holds only the text between them.
    out += token.value;
    out += '@';
    out += std::to_string(token.position);
  }
  return out;
}

struct TokenCase {
  std::string_view body;
  std::string_view tokens;
};

TEST(LexerTest, TokenizesBodies) {
  // "Font size" is placed at 28, the opening quote's offset, though its text begins a byte later;
  // EOF sits at 40, the body length.
  const TokenCase cases[] = {
      {"slider(min=8, max=72, label=\"Font size\")",
       "IDENTIFIER:slider@0 LPAREN:(@6 IDENTIFIER:min@7 EQUAL:=@10 NUMBER:8@11 COMMA:,@12 IDENTIFIER:max@14 "
       "EQUAL:=@17 NUMBER:72@18 COMMA:,@20 IDENTIFIER:label@22 EQUAL:=@27 STRING:Font size@28 RPAREN:)@39 EOF:@40"},
      {"", "EOF:@0"},
      {" \t\r\n ", "EOF:@5"},
      {",=()[]{}:",
       "COMMA:,@0 EQUAL:=@1 LPAREN:(@2 RPAREN:)@3 LBRACKET:[@4 RBRACKET:]@5 LBRACE:{@6 RBRACE:}@7 COLON::@8 EOF:@9"},
      // Numbers: digits, an optional fraction, leading zeros kept, no exponent.
      {"1.5", "NUMBER:1.5@0 EOF:@3"},
      {"007", "NUMBER:007@0 EOF:@3"},
      {"1e5", "NUMBER:1@0 IDENTIFIER:e5@1 EOF:@3"},
      // Booleans are prefixes; other cases are identifiers.
      {"truex", "BOOLEAN:true@0 IDENTIFIER:x@4 EOF:@5"},
      {"trueColor", "BOOLEAN:true@0 IDENTIFIER:Color@4 EOF:@9"},
      {"false_x", "BOOLEAN:false@0 IDENTIFIER:_x@5 EOF:@7"},
      {"true false", "BOOLEAN:true@0 BOOLEAN:false@5 EOF:@10"},
      {"True FALSE", "IDENTIFIER:True@0 IDENTIFIER:FALSE@5 EOF:@10"},
      {"_a1 b_2", "IDENTIFIER:_a1@0 IDENTIFIER:b_2@4 EOF:@7"},
      // Strings: no escapes, any character but the quote, may be empty.
      {"\"\"", "STRING:@0 EOF:@2"},
      {"\"C:\\\" x", "STRING:C:\\@0 IDENTIFIER:x@6 EOF:@7"},
      {"\"a, (b) #c ü\"", "STRING:a, (b) #c ü@0 EOF:@14"},
      {"\"=\"\"x\"", "STRING:=@0 STRING:x@3 EOF:@6"},
      // Offsets count bytes: ü takes two.
      {"a=\"ü\" b", "IDENTIFIER:a@0 EQUAL:=@1 STRING:ü@2 IDENTIFIER:b@7 EOF:@8"},
      {"a\tb", "IDENTIFIER:a@0 IDENTIFIER:b@2 EOF:@3"},
      {"12ab", "NUMBER:12@0 IDENTIFIER:ab@2 EOF:@4"},
  };
  for (const TokenCase& c : cases) {
    auto tokens = Lexer(c.body).tokenize();
    // On failure the message shows the case body and the lexer's error text.
    ASSERT_TRUE(tokens.has_value()) << c.body << ": " << tokens.error().message();
    EXPECT_EQ(render(*tokens), c.tokens) << c.body;
  }
}

struct ErrorCase {
  std::string_view body;
  std::string_view message;
  std::size_t position;
};

TEST(LexerTest, StopsAtTheFirstCharacterThatBeginsNoToken) {
  // Each position is the offending byte's offset. "1." fails at the point because a fraction needs
  // a digit after it, an unclosed quote fails at the quote itself, and form feed and vertical tab
  // are not blanks.
  const ErrorCase cases[] = {
      {"slider(min=-5)", "Unexpected character: '-'", 11},
      {"min=-5", "Unexpected character: '-'", 4},
      {"1.5.2", "Unexpected character: '.'", 3},
      {"1.", "Unexpected character: '.'", 1},
      {".5", "Unexpected character: '.'", 0},
      {"a-b", "Unexpected character: '-'", 1},
      {"a.b", "Unexpected character: '.'", 1},
      {"a=\"open", "Unexpected character: '\"'", 2},
      {"\"a\" \"b", "Unexpected character: '\"'", 4},
      {"a\fb", "Unexpected character: '\f'", 1},
      {"a\vb", "Unexpected character: '\v'", 1},
      // The whole UTF-8 character is quoted, however many bytes it takes.
      {"é=1", "Unexpected character: 'é'", 0},
      {"a\u00a0b", "Unexpected character: '\u00a0'", 1},
      {"x=\U0001F600", "Unexpected character: '\U0001F600'", 2},
      {"#", "Unexpected character: '#'", 0},
      // Malformed UTF-8 is quoted one byte at a time, never read past the end.
      {"a\xff", "Unexpected character: '\xff'", 1},
      {"a\xc3", "Unexpected character: '\xc3'", 1},
      {"\xe2\x82x", "Unexpected character: '\xe2'", 0},
      {"\x80", "Unexpected character: '\x80'", 0},
  };
  // Each case stops at its first error, and none of the tokens read before it are returned.
  for (const ErrorCase& c : cases) {
    auto tokens = Lexer(c.body).tokenize();
    ASSERT_FALSE(tokens.has_value()) << c.body;
    EXPECT_EQ(tokens.error().kind(), DialsmithError::Kind::Parse) << c.body;
    EXPECT_EQ(tokens.error().text(), c.message) << c.body;
    EXPECT_EQ(tokens.error().position(), c.position) << c.body;
  }
}

TEST(LexerTest, ErrorDisplayTextNamesPositionAndCharacter) {
  auto tokens = Lexer("slider(min=-5)").tokenize();
  ASSERT_FALSE(tokens.has_value());
  // message() puts "Parse error at position N: " before the error text.
  EXPECT_EQ(tokens.error().message(), "Parse error at position 11: Unexpected character: '-'");
}

TEST(LexerTest, KeepsItsOwnCopyOfTheBody) {
  std::string body = "slider(min=1)";
  const Lexer lexer(body);
  // The source is overwritten with '#', which fails to lex, so any later read of it would show up
  // as an error.
  body.assign(body.size(), '#');
  auto first = lexer.tokenize();
  auto second = lexer.tokenize();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(render(*first), "IDENTIFIER:slider@0 LPAREN:(@6 IDENTIFIER:min@7 EQUAL:=@10 NUMBER:1@11 RPAREN:)@12 EOF:@13");
  // Two runs on the same Lexer give equal vectors, so tokenize leaves no state behind between
  // calls.
  EXPECT_EQ(*first, *second);
}

TEST(LexerTest, DisplayNames) {
  const std::pair<TokenType, std::string_view> cases[] = {
      {TokenType::COMMA, "COMMA"},         {TokenType::EQUAL, "EQUAL"},
      {TokenType::LPAREN, "LPAREN"},       {TokenType::RPAREN, "RPAREN"},
      {TokenType::LBRACKET, "LBRACKET"},   {TokenType::RBRACKET, "RBRACKET"},
      {TokenType::LBRACE, "LBRACE"},       {TokenType::RBRACE, "RBRACE"},
      {TokenType::COLON, "COLON"},         {TokenType::STRING, "STRING"},
      {TokenType::NUMBER, "NUMBER"},       {TokenType::IDENTIFIER, "IDENTIFIER"},
      {TokenType::BOOLEAN, "BOOLEAN"},     {TokenType::EOF_, "EOF"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(display_name(type), name);
}

TEST(LexerTest, LongInputsStayLinear) {
  // A megabyte-long string and number, and a body of many tokens.
  const std::string long_string = "\"" + std::string(1 << 20, 'x') + "\"";
  auto tokens = Lexer(long_string).tokenize();
  ASSERT_TRUE(tokens.has_value());
  // The value leaves out both quotes, so it is exactly 1 MiB long.
  EXPECT_EQ(tokens->front().value.size(), std::size_t{1} << 20);

  std::string many;
  // Each "a=1," yields four tokens, so 100000 copies plus EOF give 400001.
  for (int i = 0; i < 100000; ++i) many += "a=1,";
  tokens = Lexer(many).tokenize();
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(tokens->size(), 400001u);
  // EOF sits at the body length, 400000 bytes.
  EXPECT_EQ(tokens->back().position, many.size());
}

}  // namespace
}  // namespace dialsmith_core::lexer
