/*
 * Tests `read_literal`, which reads one Lua literal from the start of a settings value, and the
 * writers `lua_string_literal` and `lua_number_literal` that produce literals. The `READ_CASES`
 * table drives two tests. The first checks each row's exact kind, quote, length and value, or its
 * refusal reason. The second runs Lua itself, via `lua_eval`, on the accepted prefix and compares
 * values. A seeded random test repeats that comparison on generated texts, and the writer tests
 * read their output back through both Lua and `read_literal`.
 */
#include "dialsmith_core/lua/literal.h"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"
#include "lua_eval.h"

namespace dialsmith_core::lua {
namespace {

using test_support::lua_eval;
using test_support::LuaValue;

// Short aliases keep the `READ_CASES` rows on one line each.
constexpr auto Number = LiteralKind::Number;
constexpr auto String = LiteralKind::String;
constexpr auto Boolean = LiteralKind::Boolean;

// One row of the table: an empty `kind` means `read_literal` must refuse the text, and then only
// `reason` is compared.
struct ReadCase {
  std::string text;
  // Editable: the kind, quote, length and value; otherwise `reason`.
  std::optional<LiteralKind> kind;
  QuoteStyle quote = QuoteStyle::None;
  // The number of bytes `read_literal` takes from the start of `text`; for "13 -- points" it is 2,
  // and the Lua comparison evaluates just those bytes.
  std::size_t length = 0;
  std::string value;
  std::string reason;
};

// Builds an accepted row; `reason` stays empty because it is never checked for accepted rows.
ReadCase editable(std::string text, LiteralKind kind, QuoteStyle quote, std::size_t length, std::string value) {
  return ReadCase{std::move(text), kind, quote, length, std::move(value), {}};
}
// Builds a refused row; the `std::nullopt` kind is what sends the test into its refusal branch.
ReadCase refused(std::string text, std::string reason) {
  return ReadCase{std::move(text), std::nullopt, QuoteStyle::None, 0, {}, std::move(reason)};
}

// Shared reasons must match `read_literal`'s error text byte for byte, since the test compares
// them with `EXPECT_EQ`.
const std::string CALL = "the value is a call or an expression, not a single literal";
const std::string EXPRESSION = "the value is an expression, not a single literal";
const std::string CODE_AFTER = "more code follows the value on this line";
const std::string CONTINUES = "the value continues on the next line";
const std::string STRING_OPEN = "the string is not closed on this line";

// Both table tests walk every row, so each accepted row must also be a valid Lua expression once
// cut to its `length`.
const ReadCase READ_CASES[] = {
    // Numbers: Lua's decimal syntax with an optional minus.
    editable("13", Number, QuoteStyle::None, 2, "13"),
    editable("-0.5", Number, QuoteStyle::None, 4, "-0.5"),
    editable("1e3", Number, QuoteStyle::None, 3, "1e3"),
    editable("1E-2", Number, QuoteStyle::None, 4, "1E-2"),
    editable(".5", Number, QuoteStyle::None, 2, ".5"),
    editable("5.", Number, QuoteStyle::None, 2, "5."),
    editable("-.25", Number, QuoteStyle::None, 4, "-.25"),
    editable("00013", Number, QuoteStyle::None, 5, "00013"),
    refused("0x10", "the value is a hexadecimal number; only decimal numbers are edited"),
    refused("-0X1p4", "the value is a hexadecimal number; only decimal numbers are edited"),
    refused("1e", "the value is a malformed number"),
    refused("3px", "the value is a malformed number"),
    refused("1..2", "the value is a malformed number"),
    refused("- 5", CALL),
    // What may follow a literal.
    editable("13,", Number, QuoteStyle::None, 2, "13"),
    editable("13;", Number, QuoteStyle::None, 2, "13"),
    editable("13 -- points", Number, QuoteStyle::None, 2, "13"),
    editable("13\t, -- points, really", Number, QuoteStyle::None, 2, "13"),
    editable("13 ;--", Number, QuoteStyle::None, 2, "13"),
    editable("13 --[[ points ]]", Number, QuoteStyle::None, 2, "13"),
    editable("13, --[[ a block comment running on", Number, QuoteStyle::None, 2, "13"),
    refused("13 --[[ a block comment running on", CONTINUES),
    refused("13 --[==[ c ]==] + 1", EXPRESSION),
    refused("13 + 1", EXPRESSION),
    refused("13,,", CODE_AFTER),
    refused("13, font = 14", CODE_AFTER),
    refused("", CONTINUES),
    // Lua ends a line at a lone carriage return too.
    refused("13 -- c\r+ 1", CODE_AFTER),
    editable("13 -- c\r \t", Number, QuoteStyle::None, 2, "13"),
    refused("\"a\rb\"", STRING_OPEN),
    refused("[[a\rb]]", "the long string is not closed on this line"),
    refused("13 --[[ a\r ]]", CONTINUES),
    refused("-- the value is below", CONTINUES),
    // Quoted strings and Lua's escapes.
    editable("\"Dracula\"", String, QuoteStyle::Double, 9, "Dracula"),
    editable("'Dracula', -- scheme", String, QuoteStyle::Single, 9, "Dracula"),
    editable("'say \"hi\"'", String, QuoteStyle::Single, 10, "say \"hi\""),
    editable(R"("a\"b")", String, QuoteStyle::Double, 6, "a\"b"),
    editable(R"('it\'s')", String, QuoteStyle::Single, 7, "it's"),
    editable(R"("C:\\fonts")", String, QuoteStyle::Double, 11, "C:\\fonts"),
    editable(R"("x\ny\tz\r\a\b\f\v")", String, QuoteStyle::Double, 19, "x\ny\tz\r\a\b\f\v"),
    editable(R"("\065\x41\u{48}")", String, QuoteStyle::Double, 16, "AAH"),
    // Bytes outside UTF-8 (Lua's six-byte \u, surrogates, lone bytes) read
    // as U+FFFD, one for each ill-formed part.
    editable(R"("\u{20AC}\u{7FFFFFFF}")", String, QuoteStyle::Double, 22, "\u20ac\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"),
    editable(R"("#2\2042")", String, QuoteStyle::Double, 9, "#2\ufffd" "2"),
    editable(R"('\xff\xc3\xa9\xc3')", String, QuoteStyle::Single, 18, "\ufffd\u00e9\ufffd"),
    editable(R"("\u{D800}")", String, QuoteStyle::Double, 10, "\ufffd\ufffd\ufffd"),
    editable(R"("\0012\9")", String, QuoteStyle::Double, 9, std::string("\x01" "2\t", 3)),
    editable(R"("\0")", String, QuoteStyle::Double, 4, std::string("\0", 1)),
    editable(R"("a\z    b")", String, QuoteStyle::Double, 10, "ab"),
    editable("\"caf\xc3\xa9\"", String, QuoteStyle::Double, 7, "caf\xc3\xa9"),
    refused(R"("\256")", "the string has an invalid escape sequence (a decimal escape above 255)"),
    refused(R"("\q")", "the string has an invalid escape sequence (\\q)"),
    refused(R"("\x4")", "the string has an invalid escape sequence (\\x needs two hexadecimal digits)"),
    refused(R"("\u{}")", "the string has an invalid escape sequence (\\u needs {hexadecimal digits})"),
    refused(R"("\u{80000000}")", "the string has an invalid escape sequence (\\u value too large)"),
    refused("\"open", STRING_OPEN),
    refused("'mixed\"", STRING_OPEN),
    refused("\"line continued \\", STRING_OPEN),
    refused("\"a\\z", STRING_OPEN),
    refused("\"a\" .. \"b\"", EXPRESSION),
    refused("\"a\":upper()", EXPRESSION),
    // Long brackets: raw text, closed on the line.
    editable(R"([[raw \n]])", String, QuoteStyle::LongBracket, 10, "raw \\n"),
    editable("[==[a]]b]=]c]==], -- c", String, QuoteStyle::LongBracket, 16, "a]]b]=]c"),
    editable("[[]]", String, QuoteStyle::LongBracket, 4, ""),
    refused("[[open", "the long string is not closed on this line"),
    refused("[=[closed with the wrong level]]", "the long string is not closed on this line"),
    refused("[=x", CALL),
    // Booleans and everything else.
    editable("true", Boolean, QuoteStyle::None, 4, "true"),
    editable("false, -- off", Boolean, QuoteStyle::None, 5, "false"),
    refused("trueish", CALL),
    refused("nil", "the value is nil, not a number, a string or a boolean"),
    refused("{ 1, 2 }", "the value is a table, not a single literal"),
    refused("{", "the value is a table, not a single literal"),
    refused("wezterm.font(\"JetBrains Mono\")", CALL),
    refused("os.getenv('HOME') .. '/x'", CALL),
    refused("not true", CALL),
};

TEST(ReadLiteralTest, ReadsOneLiteralOrSaysWhyNot) {
  for (const ReadCase& c : READ_CASES) {
    // The result holds either a literal or an error message, tested by its truth value.
    const auto literal = read_literal(c.text);
    if (!c.kind) {
      if (literal) {
        // The text was expected to be refused; report how much was read to help locate the wrong
        // branch.
        ADD_FAILURE() << c.text << ": read a literal of length " << literal->length;
      } else {
        EXPECT_EQ(literal.error(), c.reason) << c.text;
      }
      // Refused rows have no kind, quote, length or value to compare.
      continue;
    }
    // An accepted row that `read_literal` refused: show its reason instead of comparing fields.
    if (!literal) {
      ADD_FAILURE() << c.text << ": " << literal.error();
      continue;
    }
    EXPECT_EQ(literal->kind, *c.kind) << c.text;
    EXPECT_EQ(literal->quote, c.quote) << c.text;
    EXPECT_EQ(literal->length, c.length) << c.text;
    EXPECT_EQ(literal->value, c.value) << c.text;
  }
}

// What Lua makes of the literal's bytes is what read_literal says they hold
// (as UTF-8: bytes outside it read as U+FFFD).
TEST(ReadLiteralTest, AgreesWithLua) {
  for (const ReadCase& c : READ_CASES) {
    const auto literal = read_literal(c.text);
    if (!literal) continue;
    // Only the consumed prefix goes to Lua, so trailing commas, semicolons and comments never
    // reach `return`.
    const std::optional<LuaValue> lua = lua_eval(std::string_view(c.text).substr(0, literal->length));
    // A prefix Lua cannot evaluate means `read_literal` accepted something that is not a literal;
    // stop here rather than read an empty optional.
    ASSERT_TRUE(lua.has_value()) << c.text;
    switch (literal->kind) {
      case LiteralKind::String:
        EXPECT_EQ(text::to_utf8_lossy(std::get<std::string>(*lua)), literal->value) << c.text;
        break;
      case LiteralKind::Number:
        // Numbers are compared as doubles, so the spelling kept in `value` may differ from Lua's;
        // "00013" and "13" both give 13.0.
        EXPECT_EQ(std::get<double>(*lua), text::parse_decimal_f64(literal->value)) << c.text;
        break;
      // `value` holds the word itself, "true" or "false".
      case LiteralKind::Boolean: EXPECT_EQ(std::get<bool>(*lua), literal->value == "true") << c.text; break;
    }
  }
}

// Random short texts over the characters that matter to Lua's lexer: every
// text read_literal accepts is, for Lua too, that literal followed by
// nothing that changes its value.
TEST(ReadLiteralTest, AgreesWithLuaOnRandomTexts) {
  // Quotes, backslashes, brackets, dashes, digits, exponent and escape letters, and the letters of
  // "true" and "false" are the characters that steer the lexer; repeated ones come up more often.
  const std::string alphabet = "\"'\\[]=-+.,;0123456789eExXuz{} \tabtrue false";
  // A fixed seed makes every run generate the same texts, so a failure reproduces.
  std::mt19937 random(9);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 11; a zero-length text is empty and is refused.
    for (int length = static_cast<int>(random() % 12); length > 0; --length) {
      text += alphabet[random() % alphabet.size()];
    }
    const auto literal = read_literal(text);
    if (!literal) continue;
    ++accepted;
    // Checked the same way as the table rows: only the accepted prefix is evaluated.
    const std::optional<LuaValue> lua = lua_eval(std::string_view(text).substr(0, literal->length));
    ASSERT_TRUE(lua.has_value()) << text;
    switch (literal->kind) {
      case LiteralKind::String:
        EXPECT_EQ(text::to_utf8_lossy(std::get<std::string>(*lua)), literal->value) << text;
        break;
      case LiteralKind::Number:
        EXPECT_EQ(std::get<double>(*lua), text::parse_decimal_f64(literal->value)) << text;
        break;
      case LiteralKind::Boolean: EXPECT_EQ(std::get<bool>(*lua), literal->value == "true") << text; break;
    }
    // The whole value text as a table field: the same first value.
    if (text.find("--[") != std::string::npos) continue;  // a block comment may run on below
    // The newline before "}" ends any line comment left in the text, so the brace still closes the
    // table; `[1]` picks its first positional field.
    const std::optional<LuaValue> field = lua_eval("({" + text + "\n})[1]");
    ASSERT_TRUE(field.has_value()) << text;
    // Comparing whole `LuaValue`s checks the type as well as the value, so the rest of the line
    // must not change either one.
    EXPECT_EQ(*field, *lua) << text;
  }
  // Guards against a generator that almost never produces accepted texts, which would let the
  // checks above pass without testing anything.
  EXPECT_GT(accepted, 500);
}

// `lua_string_literal` writes text in the requested quote style. A long bracket request comes out
// double-quoted. Only the active quote character is escaped. Control bytes become three-digit
// decimal escapes, so a following digit, as in "\0012", cannot join the escape.
TEST(LuaStringLiteralTest, EscapesForTheQuoteStyle) {
  struct Case {
    std::string text;
    QuoteStyle quote;
    std::string expected;
  };
  const Case cases[] = {
      {"Tokyo Night", QuoteStyle::Double, "\"Tokyo Night\""},
      {"Tokyo Night", QuoteStyle::Single, "'Tokyo Night'"},
      {"Tokyo Night", QuoteStyle::LongBracket, "\"Tokyo Night\""},
      {"say \"hi\"", QuoteStyle::Double, R"("say \"hi\"")"},
      {"say \"hi\"", QuoteStyle::Single, "'say \"hi\"'"},
      {"it's", QuoteStyle::Single, R"('it\'s')"},
      {"it's", QuoteStyle::Double, "\"it's\""},
      {"C:\\fonts", QuoteStyle::Double, R"("C:\\fonts")"},
      {"a\nb\r\tc", QuoteStyle::Double, R"("a\nb\r\tc")"},
      {std::string("\x01" "2\x7f\0", 4), QuoteStyle::Double, R"("\0012\127\000")"},
      {"caf\xc3\xa9 \u20ac", QuoteStyle::Double, "\"caf\xc3\xa9 \u20ac\""},
      {"", QuoteStyle::Single, "''"},
  };
  // The expected literals are written out byte for byte, so any change in escaping shows here.
  for (const Case& c : cases) EXPECT_EQ(lua_string_literal(c.text, c.quote), c.expected) << c.text;
}

// Lua reads back every byte string as written, and so does read_literal (as
// UTF-8).
TEST(LuaStringLiteralTest, LuaReadsBackTheText) {
  // All 256 byte values, including NUL and bytes that are not UTF-8, in one string.
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // Texts with quotes, backslashes, a trailing backslash, a "]]", a backslash-z and a control byte
  // followed by a digit, which are the cases where escaping matters.
  const std::string texts[] = {every_byte, "\\\"'", "\\", "'", "\"", "\x01" "9", "]]", "a\\z b", "trailing\\"};
  for (const std::string& text : texts) {
    // Each text is written in every style, long bracket included.
    for (QuoteStyle quote : {QuoteStyle::Double, QuoteStyle::Single, QuoteStyle::LongBracket}) {
      const std::string literal = lua_string_literal(text, quote);
      const std::optional<LuaValue> lua = lua_eval(literal);
      ASSERT_TRUE(lua.has_value()) << literal;
      EXPECT_EQ(std::get<std::string>(*lua), text) << literal;
      const auto read = read_literal(literal);
      ASSERT_TRUE(read.has_value()) << literal;
      // `read_literal` reports the lossy UTF-8 form, so the high bytes of `every_byte` compare as
      // U+FFFD.
      EXPECT_EQ(read->value, text::to_utf8_lossy(text));
      // The whole written literal must be consumed, with nothing left over.
      EXPECT_EQ(read->length, literal.size());
    }
  }
}

// `lua_number_literal` writes a double in plain notation, optionally rounded to `max_decimals`.
// Trailing zeros are dropped and -0 prints as "0". Infinities and NaN give nullopt.
TEST(LuaNumberLiteralTest, PlainNotationWithinTheGrid) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::optional<int> max_decimals;
    std::optional<std::string> expected;
  };
  // In the cases, 0.8 + 0.05 * 8 lands just off 1.2 in binary and 0.1 + 0.2 off 0.3. With no limit
  // the shortest exact form is printed; with a limit the rounded one is.
  const Case cases[] = {
      {14, std::nullopt, "14"},
      {14, 2, "14"},
      {0.5, std::nullopt, "0.5"},
      {-3.25, std::nullopt, "-3.25"},
      {-0.0, std::nullopt, "0"},
      {1e-7, std::nullopt, "0.0000001"},
      {1e21, std::nullopt, "1000000000000000000000"},
      {0.1 + 0.2, std::nullopt, "0.30000000000000004"},
      {0.8 + 0.05 * 8, 2, "1.2"},  // a slider grid with min 0.8 and step 0.05
      {1.15, 2, "1.15"},
      {0.1, 17, "0.1"},  // never more digits than the shortest form
      {1.25, 1, "1.2"},  // 1.25 is exact, so it rounds to even
      {1.26, 1, "1.3"},
      {-0.001, 2, "0"},
      {99.996, 2, "100"},
      {7.4, 0, "7"},
      {7.6, -2, "8"},  // no decimals below zero
      {inf, std::nullopt, std::nullopt},
      {-inf, 2, std::nullopt},
      {std::nan(""), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Streaming `c.value` labels a failing case by its input number.
    EXPECT_EQ(lua_number_literal(c.value, c.max_decimals), c.expected) << c.value;
  }
}

// Values at the edges of double range and precision: the smallest subnormal, very large
// magnitudes, powers near integer limits and an odd integer above 2^52.
TEST(LuaNumberLiteralTest, LuaReadsBackTheNumber) {
  const double values[] = {0,       14,    -7,     0.5,        1.2000000000000002,     1e-7, 5e-324,
                           1e300,   -1e21, 1e16,   0.1 + 0.2,  9223372036854775807.0, -9223372036854775808.0,
                           123.456, 1.15,  2.5e-5, 4503599627370497.0};
  for (double value : values) {
    const std::optional<std::string> literal = lua_number_literal(value);
    ASSERT_TRUE(literal.has_value()) << value;
    // Plain notation only: an exponent would fail this check even if Lua read it correctly.
    EXPECT_EQ(literal->find_first_of("eE"), std::string::npos) << *literal;
    const std::optional<LuaValue> lua = lua_eval(*literal);
    ASSERT_TRUE(lua.has_value()) << *literal;
    // The round trip must be exact: Lua's reading of the text equals the original double bit for
    // bit.
    EXPECT_EQ(std::get<double>(*lua), value) << *literal;
    const auto read = read_literal(*literal);
    ASSERT_TRUE(read.has_value()) << *literal;
    // `read_literal` must accept the whole written text as one number.
    EXPECT_EQ(read->length, literal->size());
  }
}

}  // namespace
}  // namespace dialsmith_core::lua
