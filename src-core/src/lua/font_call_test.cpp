/*
 * Checks the font-call reader against a table of one-line values. Each value is either editable,
 * with the family's source text, decoded family, quote style and optional weight, style and
 * italic, or refused with the exact message expected. The first test compares read_font_call with
 * each case, then runs the call's prefix in a real Lua state to confirm that the reported length
 * ends where Lua's call ends. The second writes several new families through font_family_literal
 * into each editable value and checks that only the family's bytes change, the config still
 * compiles and Lua reads the new family back. Further tests cover code on the lines below a value
 * and every prefix of every case.
 */
#include "dialsmith_core/lua/font_call.h"

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "dialsmith_core/lua/compile_check.h"

namespace dialsmith_core::lua {
namespace {

// An attribute as the case expects it: its source text in the value (found
// there to give its offset) and its decoded value.
struct Attribute {
  // Located with find, so the expected offset is the first place this text occurs in the case's
  // value.
  std::string source;
  std::string value;
};

// A case counts as refused exactly when reason is non-empty; every test branches on that, so an
// editable case must leave reason empty.
struct Case {
  std::string value;
  // Editable: the family's source and decoded value, and the attributes;
  // otherwise `reason`.
  std::string family_source;
  std::string family;
  // Refused cases set None; only editable cases compare it with the family literal's quote.
  QuoteStyle quote = QuoteStyle::Double;
  // Each of these is compared with the attribute of the same name, and unset means the reader must
  // report none.
  std::optional<Attribute> weight, style, italic;
  std::string reason;
};

// Short names for the two expected function kinds, chosen per case by whether the value mentions
// font_with_fallback.
constexpr auto Font = FontFunction::Font;
constexpr auto Fallback = FontFunction::FontWithFallback;

// The trailing parameters run weight, italic, style, so the common italic-without-style cases need
// one fewer argument.
Case editable(std::string value, std::string family_source, std::string family, QuoteStyle quote = QuoteStyle::Double,
              std::optional<Attribute> weight = std::nullopt, std::optional<Attribute> italic = std::nullopt,
              std::optional<Attribute> style = std::nullopt) {
  // The aggregate follows Case's member order (weight, style, italic), so style is passed before
  // italic here; for example, 600, false, 'Italic' land as weight 600, italic false, style Italic.
  return Case{std::move(value), std::move(family_source), std::move(family), quote, std::move(weight),
              std::move(style), std::move(italic), {}};
}
// The family fields stay empty because a refused case is only checked for its error text.
Case refused(std::string value, std::string reason) {
  return Case{std::move(value), {}, {}, QuoteStyle::None, {}, {}, {}, std::move(reason)};
}

// Compared byte for byte with read_font_call's error, so each must match the reader's message
// exactly.
const std::string NOT_FONT_CALL = "the value is not a call of wezterm.font or wezterm.font_with_fallback";
const std::string CALL_OPEN = "the font call is not closed on this line";
const std::string STRING_OPEN = "the string is not closed on this line";
const std::string MALFORMED = "the font call's arguments are not written in a form dialsmith reads";
const std::string NO_FAMILY = "the font call names no font family";
const std::string JOINED = "the font family is built by joining strings, not one string literal";
const std::string EXPRESSION = "the font family is a variable, a call or an expression, not one string literal";
const std::string NOT_STRING = "the font family is not a string";
const std::string NOT_TABLE = "the list of fonts is not a table written in the call";
const std::string AROUND = "the value is an expression around the font call, not the call alone";

const Attribute BOLD{"\"Bold\"", "Bold"};
// A boolean literal's decoded value is its own text, so source and value are the same.
const Attribute ITALIC_TRUE{"true", "true"};

// Beyond plain families, these cases pin down the choices the reader makes. A repeated family key
// takes the last one, as a Lua table constructor does. An attribute that is not a single literal,
// such as pick(...), a joined string or italic = "yes", is left unset without refusing the call.
// font_with_fallback takes second-argument attributes only when the first entry is a plain string.
// Attributes inside later entries are ignored.
const Case CASES[] = {
    // The family of wezterm.font in each quote style, with what may follow a value.
    editable(R"(wezterm.font("JetBrains Mono"))", R"("JetBrains Mono")", "JetBrains Mono"),
    editable(R"(wezterm.font('JetBrains Mono'),)", "'JetBrains Mono'", "JetBrains Mono", QuoteStyle::Single),
    editable(R"(wezterm.font([[JetBrains Mono]]) -- the main font)", "[[JetBrains Mono]]", "JetBrains Mono",
             QuoteStyle::LongBracket),
    editable(R"(wezterm.font([==[Odd ]] Name]==]);)", "[==[Odd ]] Name]==]", "Odd ]] Name", QuoteStyle::LongBracket),
    editable(R"(wezterm.font("Fira\tCode \"Nerd\" \u{48}i"))", R"("Fira\tCode \"Nerd\" \u{48}i")",
             "Fira\tCode \"Nerd\" Hi"),
    editable(R"(wezterm.font('it\'s'))", R"('it\'s')", "it's", QuoteStyle::Single),
    editable(R"(wezterm.font(""))", R"("")", ""),
    editable(R"(wezterm . font ( "X" ) , -- spaced out)", R"("X")", "X"),
    editable(R"(wezterm.font(--[[ main ]] "X" --[==[ c ]==]) --[[ after ]])", R"("X")", "X"),
    // A string or a table without parentheses is a call too.
    editable(R"(wezterm.font "JetBrains Mono")", R"("JetBrains Mono")", "JetBrains Mono"),
    editable(R"(wezterm.font'X';)", "'X'", "X", QuoteStyle::Single),
    editable(R"(wezterm.font { family = 'X', italic = true },)", "'X'", "X", QuoteStyle::Single, std::nullopt,
             ITALIC_TRUE),
    // Attributes in the second argument or in the family's table.
    editable(R"(wezterm.font("X", { weight = "Bold", italic = true }))", R"("X")", "X", QuoteStyle::Double, BOLD,
             ITALIC_TRUE),
    editable(R"(wezterm.font("X", { weight = 600, italic = false, style = 'Italic' }))", R"("X")", "X",
             QuoteStyle::Double, Attribute{"600", "600"}, Attribute{"false", "false"},
             Attribute{"'Italic'", "Italic"}),
    editable(R"(wezterm.font({ family = "X", weight = "Medium" }))", R"("X")", "X", QuoteStyle::Double,
             Attribute{"\"Medium\"", "Medium"}),
    editable(R"(wezterm.font ( "X" , { weight = "Bold"; } ) , -- c)", R"("X")", "X", QuoteStyle::Double, BOLD),
    editable(R"(wezterm.font({ family = "A", family = "B" }))", R"("B")", "B"),
    editable(R"(wezterm.font("X", attributes))", R"("X")", "X"),
    editable(R"(wezterm.font("X", { weight = pick("Bold"), italic = true }))", R"("X")", "X", QuoteStyle::Double,
             std::nullopt, ITALIC_TRUE),
    editable(R"(wezterm.font("X", { weight = "Bo" .. "ld", italic = "yes" }))", R"("X")", "X"),
    editable(R"(wezterm.font("X", { weight = "Bold" }, { "ignored" }))", R"("X")", "X", QuoteStyle::Double, BOLD),
    editable(R"(wezterm.font("X", { harfbuzz_features = { "calt=0", "clig=0" }, weight = "Bold" }))", R"("X")", "X",
             QuoteStyle::Double, BOLD),
    // wezterm.font_with_fallback: the first entry of the list.
    editable(R"(wezterm.font_with_fallback({ "X", "Y" }))", R"("X")", "X"),
    editable(R"(wezterm.font_with_fallback { 'X', 'Y', })", "'X'", "X", QuoteStyle::Single),
    editable(R"(wezterm.font_with_fallback({ { family = "X", weight = "Medium" }, "Y" }),)", R"("X")", "X",
             QuoteStyle::Double, Attribute{"\"Medium\"", "Medium"}),
    editable(R"(wezterm.font_with_fallback({ "X", "Y" }, { weight = "Bold" }))", R"("X")", "X", QuoteStyle::Double,
             BOLD),
    editable(R"(wezterm.font_with_fallback({ { family = "X" }, "Y" }, { weight = "Bold" }))", R"("X")", "X"),
    editable(R"(wezterm.font_with_fallback({ "X", { family = "Y", weight = "Bold" } }))", R"("X")", "X"),
    editable(R"(wezterm.font_with_fallback({ [[X]], more.fonts, "Z" }))", "[[X]]", "X", QuoteStyle::LongBracket),

    // The family not written as one string literal.
    refused(R"(wezterm.font("JetBrains" .. " Mono"))", JOINED),
    refused(R"(wezterm.font_with_fallback({ { family = base .. " Mono" }, "Y" }))", JOINED),
    refused(R"(wezterm.font(family))", EXPRESSION),
    refused(R"(wezterm.font(pick_family()))", EXPRESSION),
    refused(R"(wezterm.font(("X")))", EXPRESSION),
    refused(R"(wezterm.font("X" "Y"))", EXPRESSION),
    refused(R"(wezterm.font({ family = names[1] }))", EXPRESSION),
    refused(R"(wezterm.font_with_fallback({ primary, "Y" }))", EXPRESSION),
    refused(R"(wezterm.font_with_fallback({ {}, "Y" }))", NO_FAMILY),
    refused(R"(wezterm.font(12))", NOT_STRING),
    refused(R"(wezterm.font({ family = true }))", NOT_STRING),
    refused(R"(wezterm.font())", NO_FAMILY),
    refused(R"(wezterm.font({ weight = "Bold" }))", NO_FAMILY),
    refused(R"(wezterm.font_with_fallback({}))", NO_FAMILY),
    refused(R"(wezterm.font_with_fallback())", NO_FAMILY),
    refused(R"(wezterm.font_with_fallback(fonts))", NOT_TABLE),
    refused(R"(wezterm.font_with_fallback "X")", NOT_TABLE),
    refused(R"(wezterm.font("X\q"))", "the string has an invalid escape sequence (\\q)"),
    // Not a font call.
    refused(R"("JetBrains Mono")", NOT_FONT_CALL),
    refused(R"(wezterm.fonts("X"))", NOT_FONT_CALL),
    refused(R"(wezterm.font_with_fallbacks({ "X" }))", NOT_FONT_CALL),
    refused(R"(w.font("X"))", NOT_FONT_CALL),
    refused(R"(wezterm.font["x"])", NOT_FONT_CALL),
    refused(R"(wezterm:font("X"))", NOT_FONT_CALL),
    refused(R"(wezterm.font.x)", NOT_FONT_CALL),
    refused(R"(not wezterm.font("X"))", NOT_FONT_CALL),
    // The call not closed on the line.
    refused(R"(wezterm.font_with_fallback({)", CALL_OPEN),
    refused(R"(wezterm.font_with_fallback({ "X" }, { weight = "Bold" })", CALL_OPEN),
    refused(R"(wezterm.font("X",)", CALL_OPEN),
    refused(R"(wezterm.font("X", { weight = "Bold", -- bold)", CALL_OPEN),
    refused(R"(wezterm.font("X" --[[ open)", CALL_OPEN),
    refused(R"(wezterm.font)", CALL_OPEN),
    refused("wezterm.font(\"X\"\r)", CALL_OPEN),
    refused(R"(wezterm.font("X)", STRING_OPEN),
    refused(R"(wezterm.font("X\)", STRING_OPEN),
    refused("wezterm.font(\"X\\\r\")", STRING_OPEN),
    refused("wezterm.font(\"X\", { weight = \"B\\\rold\" })", STRING_OPEN),
    refused(R"(wezterm.font([[X)", "the long string is not closed on this line"),
    refused(R"(wezterm.font("X"})", MALFORMED),
    refused(R"(wezterm.font({ family = "X" ]))", MALFORMED),
    // What follows the call.
    refused(R"(wezterm.font("X") .. "")", AROUND),
    refused(R"(wezterm.font("X") or fallback)", AROUND),
    refused(R"(wezterm.font("X")("Y"))", AROUND),
    refused(R"(wezterm.font("X"):upper())", AROUND),
    refused(R"(wezterm.font "X" "Y")", AROUND),
    refused(R"(wezterm.font "X"or y)", AROUND),
    refused(R"(wezterm.font("X"), font_size = 12)", "more code follows the value on this line"),
    refused(R"(wezterm.font("X") --[[ open)", "the value continues on the next line"),
    refused("", "the value continues on the next line"),
    refused("-- wezterm.font(\"X\")", "the value continues on the next line"),
};

// The family Lua itself finds in a call: the call run, with Lua's base
// library, against a stand-in for the wezterm module.
std::optional<std::string> family_by_lua(std::string_view call) {
  // Undefined names such as attributes, more.fonts or pick resolve to `any`, which indexes and
  // calls to itself, so they run without error. A family written that way comes back as a table,
  // not a string.
  const std::string chunk =
      // Names the cases use without defining them read as a value that takes any use.
      "local any = setmetatable({}, { __index = function(t) return t end, __call = function(t) return t end }) "
      "setmetatable(_ENV, { __index = function() return any end }) "
      "local wezterm = { "
      "font = function(a) if type(a) == 'table' then return a.family end return a end, "
      "font_with_fallback = function(l) local f = l[1] if type(f) == 'table' then return f.family end return f end "
      "} return " +
      std::string(call);
  // lua_close as the deleter closes the state on every return path, including both early nullopt
  // returns.
  std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
  // The base library supplies setmetatable and type, which the chunk needs.
  luaL_openlibs(state.get());
  // Mode "t" accepts text chunks only. A syntax error in the call gives nullopt, which never
  // equals a family, so the comparing expectation fails.
  if (luaL_loadbufferx(state.get(), chunk.data(), chunk.size(), "call", "t") != LUA_OK) return std::nullopt;
  // A runtime error or a non-string result, such as nil for a table without family, also gives
  // nullopt.
  if (lua_pcall(state.get(), 0, 1, 0) != LUA_OK || lua_type(state.get(), -1) != LUA_TSTRING) return std::nullopt;
  std::size_t length = 0;
  // Reading with a length keeps any zero bytes. The std::string is built before the state is
  // closed at return, so it holds its own copy of Lua's bytes.
  const char* bytes = lua_tolstring(state.get(), -1, &length);
  return std::string(bytes, length);
}

// Embeds the value as the font field of a returned table. The closing "\n}" ends any trailing line
// comment, and a trailing comma stays legal, e.g. `font = wezterm.font("X"), -- c`.
std::string configuration(std::string_view value) {
  return "local wezterm = require 'wezterm'\nreturn {\n  font = " + std::string(value) + "\n}\n";
}

void expect_attribute(std::string_view value, const std::optional<CallLiteral>& got,
                      const std::optional<Attribute>& want, const char* name) {
  SCOPED_TRACE(name);
  // An ASSERT inside a helper only returns from the helper, so the test goes on with the other
  // attributes after a mismatch.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->offset, value.find(want->source));
  EXPECT_EQ(got->literal.length, want->source.size());
  EXPECT_EQ(got->literal.value, want->value);
}

TEST(FontCall, ReadsTheFamilyAndAttributesOrSaysWhyNot) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.value);
    const auto call = read_font_call(c.value);
    if (!c.reason.empty()) {
      // gtest builds the streamed message only when the assertion fails, which is exactly when
      // call holds a value to show.
      ASSERT_FALSE(call.has_value()) << call->family.literal.value;
      EXPECT_EQ(call.error(), c.reason);
      continue;
    }
    // Likewise, error() is read only on failure, when call holds no value.
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->function, c.value.find("font_with_fallback") == std::string::npos ? Font : Fallback);
    // For `wezterm.font("X", { weight = "Bold" })` the source `"X"` is found at offset 13, just
    // past `wezterm.font(`.
    EXPECT_EQ(call->family.offset, c.value.find(c.family_source));
    // The length covers the source bytes, quotes and brackets included: `[==[Odd ]] Name]==]` is
    // 19 bytes while its value is 11.
    EXPECT_EQ(call->family.literal.length, c.family_source.size());
    EXPECT_EQ(call->family.literal.kind, LiteralKind::String);
    EXPECT_EQ(call->family.literal.quote, c.quote);
    EXPECT_EQ(call->family.literal.value, c.family);
    expect_attribute(c.value, call->weight, c.weight, "weight");
    expect_attribute(c.value, call->style, c.style, "style");
    expect_attribute(c.value, call->italic, c.italic, "italic");

    // The call is where Lua finds it: the family Lua reads from it is ours,
    // and what follows it is blanks, a separator and comments.
    ASSERT_LE(call->length, c.value.size());
    // Lua, given only the first call->length bytes, must return the same family, which shows the
    // length stops at the call's real end.
    EXPECT_EQ(family_by_lua(std::string_view(c.value).substr(0, call->length)), c.family);
    // Both sides are npos when nothing follows; otherwise the first byte past blanks, commas and
    // semicolons must start a comment.
    EXPECT_EQ(c.value.find_first_not_of(" \t,;", call->length), c.value.find("--", call->length));
  }
}

// Every editable call takes a new family in place: only the family's bytes
// change, the file still compiles, and Lua reads the new family.
TEST(FontCall, NewFamilyReplacesOnlyTheFamilyLiteral) {
  // The families cover both quote characters, a backslash, long-bracket closers, the empty string
  // and non-ASCII bytes, so font_family_literal has to escape or re-quote each of them.
  const std::string families[] = {"Fira Code", "it's \"quoted\"", "back\\slash ]] and ]==]", "", "Ünïcode 字体"};
  for (const Case& c : CASES) {
    if (!c.reason.empty()) continue;
    const auto call = read_font_call(c.value);
    ASSERT_TRUE(call.has_value()) << c.value;
    const std::string old_text = configuration(c.value);
    // The unedited config must compile first, so a later compile failure points at the
    // replacement.
    ASSERT_EQ(lua_compile_error(old_text), std::nullopt) << old_text;
    for (const std::string& family : families) {
      SCOPED_TRACE(c.value + " <- " + family);
      const std::string literal = font_family_literal(*call, family);
      std::string value = c.value;
      // Only the family's source span is swapped; the checks below confirm the bytes on either
      // side are untouched.
      value.replace(call->family.offset, call->family.literal.length, literal);
      EXPECT_EQ(value.substr(0, call->family.offset), c.value.substr(0, call->family.offset));
      EXPECT_EQ(value.substr(call->family.offset + literal.size()),
                c.value.substr(call->family.offset + call->family.literal.length));
      // Single-quoted families keep single quotes, while double-quoted and long-bracket families
      // both come back double-quoted.
      EXPECT_EQ(literal.front(), call->family.literal.quote == QuoteStyle::Single ? '\'' : '"');
      EXPECT_EQ(lua_compile_error(configuration(value)), std::nullopt) << value;

      const auto reread = read_font_call(value);
      ASSERT_TRUE(reread.has_value()) << reread.error();
      EXPECT_EQ(reread->family.literal.value, family);
      // The call grows or shrinks by the change in literal size: `wezterm.font("X")` is 17 bytes,
      // and with `"Fira Code"` (11 bytes for 3) it becomes 25.
      EXPECT_EQ(reread->length, call->length + literal.size() - call->family.literal.length);
      EXPECT_EQ(family_by_lua(std::string_view(value).substr(0, reread->length)), family);
    }
  }
}

// editable_font_call gets the whole file text and the offset where the value's line ends, so it
// can look at the lines below.
TEST(FontCall, CodeBelowTheLineThatGoesOnWithTheCallIsRefused) {
  struct Below {
    std::string value;
    std::string below;
    std::optional<std::string> reason;
  };
  // Without a separator, a binary operator below continues the value even past comment lines. A
  // trailing comma ends the value, so what follows does not matter. The value's own error, JOINED,
  // is reported before anything below is read.
  const Below cases[] = {
      {R"(wezterm.font("X"))", "\n  .. suffix\n", "the value continues on the next line"},
      {R"(wezterm.font("X"))", "\n  -- a comment\n  or other\n", "the value continues on the next line"},
      {R"(wezterm.font("X"),)", "\n  .. suffix\n", std::nullopt},
      {R"(wezterm.font("X"))", "\nlocal other = 1\n", std::nullopt},
      {R"(wezterm.font("X"))", "", std::nullopt},
      {R"(wezterm.font("X" .. y))", "\n", JOINED},
  };
  for (const Below& c : cases) {
    SCOPED_TRACE(c.value + c.below);
    // The value sits after a `config.font = ` prefix, with the lines below appended.
    const std::string text = "config.font = " + c.value + c.below;
    const std::size_t value_begin = text.find(c.value);
    // The third argument is the offset just past the value, which is where the code below begins.
    const auto call = editable_font_call(text, c.value, value_begin + c.value.size());
    if (c.reason) {
      ASSERT_FALSE(call.has_value());
      EXPECT_EQ(call.error(), *c.reason);
    } else {
      ASSERT_TRUE(call.has_value()) << call.error();
      EXPECT_EQ(call->family.literal.value, "X");
    }
  }
}

// Any text is read without reading outside it: every prefix of every case
// either fails or gives spans inside the prefix.
TEST(FontCall, EveryPrefixStaysInsideTheText) {
  for (const Case& c : CASES) {
    // The bound is inclusive, so the empty prefix and the full value are both read.
    for (std::size_t size = 0; size <= c.value.size(); ++size) {
      const std::string prefix = c.value.substr(0, size);
      const auto call = read_font_call(prefix);
      if (!call) {
        // A refusal must always carry a message, even for a cut-off prefix.
        EXPECT_FALSE(call.error().empty()) << prefix;
        continue;
      }
      EXPECT_LE(call->length, prefix.size()) << prefix;
      // Together with the previous check, this keeps the family span inside the prefix.
      EXPECT_LE(call->family.offset + call->family.literal.length, call->length) << prefix;
      // Pointers to the three optionals let one loop check every attribute that is present.
      for (const auto* attribute : {&call->weight, &call->style, &call->italic}) {
        if (*attribute) {
          EXPECT_LE((*attribute)->offset + (*attribute)->literal.length, call->length) << prefix;
        }
      }
    }
  }
}

}  // namespace
}  // namespace dialsmith_core::lua
