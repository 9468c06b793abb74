/*
 * Tests the decorator parser from the outside. Each body is run through `outcome`, which parses it
 * both with `parse_decorator_line` and with `check_decorator_line`, the checker that builds no
 * values. The two must agree on acceptance and on the exact error, so every case also covers the
 * non-building grammar. Accepted bodies are compared as compact JSON and rejected ones by the
 * error's display text. Later tests drive `Parser` directly on hand-made token lists, including
 * ones without a final EOF.
 */
#include "dialsmith_core/decorator/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::parser {
namespace {

using lexer::Token;
using lexer::TokenType;

// The annotation's JSON with the layout removed (line breaks and the
// indentation after them), so a case fits on one line.
std::string compact_json(const ast::Annotation& annotation) {
  json::JsonWriter writer;
  ast::write_json(writer, annotation);
  std::string out;
  // After a line break, spaces are dropped until the first other character, which resets the flag;
  // the break itself is never copied. So "{\n  \"a\": 1" becomes "{\"a\": 1", and the space after
  // the colon survives.
  bool skipping = false;
  for (char c : writer.str()) {
    if (c == '\n') {
      skipping = true;
    } else if (!(skipping && c == ' ')) {
      skipping = false;
      out += c;
    }
  }
  return out;
}

// The outcome of parsing a body: its compact JSON or the error's display text.
// The check that builds nothing must come to the same verdict.
std::string outcome(std::string_view line) {
  // Both entry points get the same full line, prefix included, so prefix and trimming errors are
  // compared too.
  auto annotation = parse_decorator_line(line);
  auto checked = check_decorator_line(line);
  EXPECT_EQ(checked.has_value(), annotation.has_value()) << line;
  if (!checked && !annotation) {
    // Comparing whole errors, not just messages, catches a kind or position that differs between
    // the building and the checking grammar.
    EXPECT_EQ(checked.error(), annotation.error()) << line;
  }
  // On failure this is `message()`, the display text with kind and position, not the bare
  // `text()`.
  return annotation ? compact_json(*annotation) : annotation.error().message();
}

struct Case {
  // The decorator body only; the tests put "-- @ui:" in front of it.
  std::string body;
  std::string expected;
};

TEST(ParseDecoratorLineTest, AcceptedBodies) {
  // The 400-zero cases overflow or underflow `from_chars`, and `to_number` makes them infinity
  // (written as null) or 0.0. The 309-zero case is still in range as a subnormal, so it keeps its
  // value.
  const Case cases[] = {
      {"slider(min=8, max=72)", R"({"ui_type": "slider","params": {"min": 8.0,"max": 72.0}})"},
      {" slider(min=8, max=72, step=1)", R"({"ui_type": "slider","params": {"min": 8.0,"max": 72.0,"step": 1.0}})"},
      {"slider min=0 max=10", R"({"ui_type": "slider","params": {"min": 0.0,"max": 10.0}})"},
      {"slider(min=0) max=10,", R"({"ui_type": "slider","params": {"min": 0.0,"max": 10.0}})"},
      {"slider(min=0,) max=10, step=2", R"({"ui_type": "slider","params": {"min": 0.0,"max": 10.0,"step": 2.0}})"},
      // A repeated key replaces the value in place, also from a trailing pair.
      {"slider(min=0, max=10, min=5)", R"({"ui_type": "slider","params": {"min": 5.0,"max": 10.0}})"},
      {"slider(min=0, max=10) min=3", R"({"ui_type": "slider","params": {"min": 3.0,"max": 10.0}})"},
      {"select(options=[dark, light, \"solar\"])",
       R"({"ui_type": "select","params": {"options": ["dark","light","solar"]}})"},
      {"x(o={a: 1, b: [true, false],})",
       R"({"ui_type": {"custom": "x"},"params": {"o": {"a": 1.0,"b": [true,false]}}})"},
      {"x(o={a: 1, a: 2})", R"({"ui_type": {"custom": "x"},"params": {"o": {"a": 2.0}}})"},
      {"theme_selector(allow_custom=true)", R"({"ui_type": {"custom": "theme_selector"},"params": {"allow_custom": true}})"},
      {"color_picker", R"({"ui_type": "color_picker","params": {}})"},
      {"x()", R"({"ui_type": {"custom": "x"},"params": {}})"},
      {"x(a=[], b={}, c=[1,], d=[[]])", R"({"ui_type": {"custom": "x"},"params": {"a": [],"b": {},"c": [1.0],"d": [[]]}})"},
      {"x a=[1, {k: v}] b=\"\"", R"({"ui_type": {"custom": "x"},"params": {"a": [1.0,{"k": "v"}],"b": ""}})"},
      {"x(\n\ta = 1\r\n)", R"({"ui_type": {"custom": "x"},"params": {"a": 1.0}})"},
      // Numbers: nearest double, leading zeros, too many digits for a double.
      {"x(n=0.00001, m=007, k=0.1)", R"({"ui_type": {"custom": "x"},"params": {"n": 0.00001,"m": 7.0,"k": 0.1}})"},
      {"x(n=10000000000000000)", R"({"ui_type": {"custom": "x"},"params": {"n": 1e16}})"},
      {"x(n=9007199254740993)", R"({"ui_type": {"custom": "x"},"params": {"n": 9007199254740992.0}})"},
      {"x(n=1" + std::string(400, '0') + ")", R"({"ui_type": {"custom": "x"},"params": {"n": null}})"},
      {"x(n=0." + std::string(400, '0') + "1)", R"({"ui_type": {"custom": "x"},"params": {"n": 0.0}})"},
      // A subnormal double is still the nearest double, not zero.
      {"x(n=0." + std::string(309, '0') + "1)", R"({"ui_type": {"custom": "x"},"params": {"n": 1e-310}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome("-- @ui:" + c.body), c.expected) << c.body;
}

TEST(ParseDecoratorLineTest, RejectedBodies) {
  // A trailing pair that fails, such as "foo=[1 2]", is put back whole. The EOF check then reports
  // its key: in "slider(min=1, max=10) foo" that key starts at offset 22.
  const Case cases[] = {
      {"slider(min=1, max=)", "Parse error at position 18: Expected value, got RPAREN"},
      {"slider(min=1 max=2)", "Parse error at position 13: Expected RPAREN, got IDENTIFIER"},
      {"slider(min=1, max=10) foo", "Parse error at position 22: Unexpected token: IDENTIFIER"},
      {"slider(min=1, max=10) foo= ", "Parse error at position 22: Unexpected token: IDENTIFIER"},
      {"slider(min=1, max=10) foo=(", "Parse error at position 22: Unexpected token: IDENTIFIER"},
      {"slider(min=1, max=10) foo=[1 2]", "Parse error at position 22: Unexpected token: IDENTIFIER"},
      {"slider(min=", "Parse error at position 11: Expected value, got EOF"},
      {"(min=1)", "Parse error at position 0: Expected IDENTIFIER, got LPAREN"},
      {"123", "Parse error at position 0: Expected IDENTIFIER, got NUMBER"},
      {"true", "Parse error at position 0: Expected IDENTIFIER, got BOOLEAN"},
      {"x(o={\"a\": 1})", "Parse error at position 5: Expected IDENTIFIER, got STRING"},
      {"x(\"a\"=1)", "Parse error at position 2: Expected IDENTIFIER, got STRING"},
      {"x(o={a 1})", "Parse error at position 7: Expected COLON, got NUMBER"},
      {"x(o={a: 1 b: 2})", "Parse error at position 10: Expected RBRACE, got IDENTIFIER"},
      {"x(o={a: 1,,})", "Parse error at position 10: Expected IDENTIFIER, got COMMA"},
      {"x(a=[1 2])", "Parse error at position 7: Expected RBRACKET, got NUMBER"},
      {"x(a=[,])", "Parse error at position 5: Expected value, got COMMA"},
      {"x(a=[1,,])", "Parse error at position 7: Expected value, got COMMA"},
      {"x(a:1)", "Parse error at position 3: Expected EQUAL, got COLON"},
      {"x(,)", "Parse error at position 2: Expected IDENTIFIER, got COMMA"},
      {"x(a=1,,)", "Parse error at position 6: Expected IDENTIFIER, got COMMA"},
      {"x(a=1", "Parse error at position 5: Expected RPAREN, got EOF"},
      {"x(a=1))", "Parse error at position 6: Unexpected token: RPAREN"},
      {"x(a=1) , b=2", "Parse error at position 7: Unexpected token: COMMA"},
      {"x a=1 =", "Parse error at position 6: Unexpected token: EQUAL"},
      {"x y", "Parse error at position 2: Unexpected token: IDENTIFIER"},
      {"slider(min=-5)", "Parse error at position 11: Unexpected character: '-'"},
      // A character that begins no token wins over a parse error before it.
      {"x(a=,b=-)", "Parse error at position 7: Unexpected character: '-'"},
      {"slider(min=1 max=2) ~", "Parse error at position 20: Unexpected character: '~'"},
      {"x(a=1) b=[1 -", "Parse error at position 12: Unexpected character: '-'"},
      {"slider €", "Parse error at position 7: Unexpected character: '€'"},
      {"slider", "Missing required parameter: min/max for slider"},
      {"int_slider(min=1)", "Missing required parameter: min/max for slider"},
      {"select()", "Missing required parameter: options for select"},
      {"theme_select", "Missing required parameter: options for select"},
      {"", "Invalid decoration: Empty decorator annotation"},
      {" \t ", "Invalid decoration: Empty decorator annotation"},
      {"\u3000\u00a0", "Invalid decoration: Empty decorator annotation"},
      // Positions are offsets into the body after Unicode whitespace is trimmed.
      {"\u3000x(a=-1)\u00a0", "Parse error at position 4: Unexpected character: '-'"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome("-- @ui:" + c.body), c.expected) << c.body;
}

TEST(ParseDecoratorLineTest, RequiresThePrefixAtTheStart) {
  // The prefix is matched before any trimming and is case-sensitive. Leading spaces, a missing
  // colon or space, or "@UI" all fail the same way.
  for (std::string_view line : {"-- ui:slider(min=1, max=2)", "", "-- @ui", "--@ui:slider(min=1, max=2)",
                                "  -- @ui:slider(min=1, max=2)", "-- @UI:slider(min=1, max=2)"}) {
    EXPECT_EQ(outcome(line), "Invalid decoration: Decorator must start with '-- @ui:'") << line;
  }
}

TEST(ParseDecoratorLineTest, ValidationErrorKeepsItsKind) {
  // The missing-parameter error comes from `Annotation::validate`, not from the grammar.
  auto result = parse_decorator_line("-- @ui:slider(min=1)");
  ASSERT_FALSE(result.has_value());
  // Compared as a whole error, so it must keep the missing-parameter kind rather than become a
  // parse error.
  EXPECT_EQ(result.error(), DialsmithError::missing_parameter("min/max for slider"));
}

// Nesting: the bracket or brace that would open level 257 is refused where it
// stands; deeper input never reaches the recursion.
TEST(ParseDecoratorLineTest, NestingIsBounded) {
  const std::size_t max = MAX_NESTING_DEPTH;
  // 256 opening brackets reach depth exactly MAX_NESTING_DEPTH, which `list` still allows.
  const std::string deepest_allowed = "x(o=" + std::string(max, '[') + std::string(max, ']') + ")";
  EXPECT_TRUE(parse_decorator_line("-- @ui:" + deepest_allowed).has_value());

  // "x(o=" is 4 characters, so the bracket at index k sits at offset 4 + k. The 257th bracket, k =
  // 256, is the first refused, at 4 + max.
  const std::string too_deep_message =
      "Parse error at position " + std::to_string(4 + max) + ": Nesting deeper than 256 levels";
  EXPECT_EQ(outcome("-- @ui:x(o=" + std::string(max + 1, '[') + std::string(max + 1, ']') + ")"), too_deep_message);
  // 100000 unclosed brackets fail at the same offset: the check runs right after each bracket,
  // before any deeper recursion.
  EXPECT_EQ(outcome("-- @ui:x(o=" + std::string(100000, '[')), too_deep_message);

  std::string objects = "x(o=";
  // Each "{a:" then "[" pair takes 4 characters and opens 2 levels. Level 257 is opened by i =
  // 256, a "{a:" preceded by 128 pairs, at offset 4 + 128 * 4.
  for (std::size_t i = 0; i < 100000; ++i) objects += (i % 2 == 0) ? "{a:" : "[";
  EXPECT_EQ(outcome("-- @ui:" + objects), "Parse error at position " + std::to_string(4 + 128 * 4) +
                                              ": Nesting deeper than 256 levels");

  // Inside a trailing pair the error is dropped with the pair, like any other.
  EXPECT_EQ(outcome("-- @ui:x y=" + std::string(100000, '[')), "Parse error at position 2: Unexpected token: IDENTIFIER");
}

// Builds an owned `Token` for the hand-made lists below.
Token token(TokenType type, std::string value, std::size_t position) { return Token{type, std::move(value), position}; }

TEST(ParserTest, ConsumeTokenLeavesTheCursorOnError) {
  Parser parser({token(TokenType::IDENTIFIER, "a", 0), token(TokenType::EOF_, "", 1)});
  // A mismatch leaves `current_` untouched, so the same token can be tried again.
  auto wrong = parser.consume_token(TokenType::COMMA);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message(), "Parse error at position 0: Expected COMMA, got IDENTIFIER");
  auto right = parser.consume_token(TokenType::IDENTIFIER);
  ASSERT_TRUE(right.has_value());
  EXPECT_EQ(right->value, "a");
  // EOF is never consumed past: the cursor stays on it.
  EXPECT_FALSE(parser.consume_token(TokenType::IDENTIFIER).has_value());
  // Consuming EOF moves `current_` past the end. `current_token` then falls back to the last
  // token, so EOF at offset 1 is still reported.
  EXPECT_TRUE(parser.consume_token(TokenType::EOF_).has_value());
  EXPECT_EQ(parser.consume_token(TokenType::COMMA).error().message(), "Parse error at position 1: Expected COMMA, got EOF");
}

TEST(ParserTest, EntryPointsOnHandMadeTokens) {
  // A token list without EOF still ends: the parser adds one.
  Parser empty({});
  EXPECT_EQ(empty.parse_value().error().message(), "Parse error at position 0: Expected value, got EOF");

  // The appended EOF goes after the last token's text, at 3 + 1 = 4, but parsing fails on the
  // LBRACKET first.
  Parser not_an_object({token(TokenType::LBRACKET, "[", 3)});
  EXPECT_EQ(not_an_object.parse_object().error().message(), "Parse error at position 3: Expected LBRACE, got LBRACKET");

  // "abc" is not produced by the lexer. `from_chars` rejects it and `to_number` reports the error
  // at the token's own offset, 2.
  Parser bad_number({token(TokenType::NUMBER, "abc", 2)});
  auto number = bad_number.parse_value();
  ASSERT_FALSE(number.has_value());
  EXPECT_EQ(number.error().kind(), DialsmithError::Kind::Parse);
  EXPECT_TRUE(number.error().text().starts_with("Invalid number: ")) << number.error().text();
  EXPECT_EQ(number.error().position(), 2u);

  // No EOF here either; the constructor adds one at 2 + 5 = 7, which `parse_parameter` does not
  // need to reach.
  Parser parameter({token(TokenType::IDENTIFIER, "k", 0), token(TokenType::EQUAL, "=", 1),
                    token(TokenType::BOOLEAN, "false", 2)});
  auto pair = parameter.parse_parameter();
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->first, "k");
  ASSERT_TRUE(pair->second.is_boolean());
  EXPECT_FALSE(*pair->second.as_boolean());

  // parse_object opens level 1, so 256 nested objects are the limit.
  std::vector<Token> deep;
  // 257 "{a:" groups, each 3 tokens at offsets i*3. The last LBRACE, at 256*3, is the one refused.
  for (std::size_t i = 0; i <= MAX_NESTING_DEPTH; ++i) {
    deep.push_back(token(TokenType::LBRACE, "{", i * 3));
    deep.push_back(token(TokenType::IDENTIFIER, "a", i * 3 + 1));
    deep.push_back(token(TokenType::COLON, ":", i * 3 + 2));
  }
  Parser deep_parser(std::move(deep));
  // `parse_object` opens its own object as level 1. So the brace at i = 256 is level 257, one past
  // MAX_NESTING_DEPTH, and is refused at offset 256 * 3.
  EXPECT_EQ(deep_parser.parse_object().error().message(),
            "Parse error at position " + std::to_string(MAX_NESTING_DEPTH * 3) + ": Nesting deeper than 256 levels");
}

TEST(ParserTest, ManyParametersStayLinear) {
  std::string body = "-- @ui:x(";
  for (int i = 0; i < 50000; ++i) body += "p" + std::to_string(i) + "=" + std::to_string(i) + ",";
  // The final "p0" repeats the first key. `insert_or_assign` replaces the value in place, so the
  // count stays 50000 and "p0" keeps index 0.
  body += "p0=[1])";
  auto annotation = parse_decorator_line(body);
  ASSERT_TRUE(annotation.has_value());
  ASSERT_EQ(annotation->params.size(), 50000u);
  EXPECT_EQ(annotation->params.key_at(0), "p0");
  // The replacement value, not the original number 0, is what index 0 now holds.
  EXPECT_TRUE(annotation->params.value_at(0).is_list());
  EXPECT_EQ(annotation->params.key_at(49999), "p49999");
}

}  // namespace
}  // namespace dialsmith_core::parser
