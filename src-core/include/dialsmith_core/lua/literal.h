// Lua literals in configuration values: reading the literal a value text
// holds, and writing a new value as Lua source.
//
// Contract:
//   - A value text is editable when it is exactly one Lua literal, optionally
//     followed by blanks, one "," or ";", blanks, and a "--" comment running
//     to the end of the line. The literal is a number (Lua's decimal syntax,
//     an optional leading "-"), a string in double or single quotes (with
//     Lua's escapes), a long-bracket string closed on the same line, or
//     `true` / `false`. Anything else (a call, an expression, a table, a
//     value continued on the next line) is not editable, and `read_literal`
//     says why in a sentence meant for the user. A hexadecimal number (0x10)
//     is not editable either: a value written back would be decimal, and a
//     setting someone wrote in hexadecimal is left as they wrote it.
//   - A block comment ("--[[ ... ]]") after the literal must close on the line
//     unless a "," or ";" ended the value first.
//   - The writers produce text Lua reads back as the value given: numbers in
//     plain decimal notation, never an exponent and never a non-finite value;
//     strings escaped for Lua in the quote style asked for.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace dialsmith_core::lua {

enum class LiteralKind { Number, String, Boolean };

// How a string literal is quoted; None for numbers and booleans.
enum class QuoteStyle { None, Double, Single, LongBracket };

struct Literal {
  LiteralKind kind = LiteralKind::Number;
  QuoteStyle quote = QuoteStyle::None;
  // Bytes of the literal at the start of the value text; what follows it is
  // blanks, a separator and a comment, which an edit leaves alone.
  std::size_t length = 0;
  // Numbers: the text as written ("-0.5"); strings: the decoded content,
  // always UTF-8 (bytes that escapes make outside UTF-8 read as U+FFFD);
  // booleans: "true" or "false".
  std::string value;
  // Strings: escapes made bytes outside UTF-8, so `value` holds U+FFFD where
  // the file's string holds those bytes, and is not what Lua reads.
  bool replaced = false;
};

// The literal at the start of an editable value text, or the reason the value
// is not editable ("the value is a call or an expression, not a literal").
std::expected<Literal, std::string> read_literal(std::string_view value_text);

// Lua source for a string: `quote` Double or Single keeps that quote; a
// LongBracket string is written in double quotes. The quote, the backslash
// and control characters are escaped so that Lua reads back `text` exactly.
std::string lua_string_literal(std::string_view text, QuoteStyle quote);

// Plain decimal notation ("14", "0.5", "-3.25"; never an exponent) with at
// most `max_decimals` decimals when given, trailing zeros dropped; nullopt
// for a non-finite number.
std::optional<std::string> lua_number_literal(double value, std::optional<int> max_decimals = std::nullopt);

// The literal of a value that an edit can change, or why it cannot: the value
// text must be one literal (`read_literal`), and unless a "," or ";" ends it,
// the code below it must not go on with the expression (`13` and then a line
// `+ 1`). `value` is the value text and `value_end` the offset just after it
// in `text`. inspect and the edit engine report "editable" with exactly this answer.
std::expected<Literal, std::string> editable_literal(std::string_view text, std::string_view value, std::size_t value_end);

}  // namespace dialsmith_core::lua
