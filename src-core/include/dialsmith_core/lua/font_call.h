// Font calls in configuration values: `wezterm.font(...)` and
// `wezterm.font_with_fallback(...)`, read for the font family they name.
//
// Contract:
//   - A value text (as the scanner gives it) holds an editable font call when
//     it starts with `wezterm.font` or `wezterm.font_with_fallback` called
//     with parentheses, with one string literal, or with one table
//     constructor (`wezterm.font 'X'`, `wezterm.font { family = 'X' }`), the
//     call closes on the line, and what follows it is what may follow a
//     literal (`read_literal`): blanks, one "," or ";", a comment.
//   - The family is the first argument of `wezterm.font` when it is a string,
//     or the `family` field of a table given instead; for
//     `wezterm.font_with_fallback` the first entry of the list, a string or
//     a table with a `family` field. It must be one string literal: joined
//     strings, variables, calls and expressions are not editable, and the
//     answer says why in a sentence meant for the user.
//   - Attributes (`weight`, `style`, `italic`) of the first family are read
//     when written as literals: from the family's own table when it has one,
//     otherwise from the table given as the second argument. One not written
//     as a literal, or absent, is nullopt; it never makes the family
//     uneditable. Where Lua's table keeps the last of two equal keys, so do we.
//   - Offsets count bytes from the start of the value text. Replacing the
//     family literal's bytes with `font_family_literal` leaves a call Lua
//     reads with the new family and nothing else changed.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "dialsmith_core/lua/literal.h"

namespace dialsmith_core::lua {

enum class FontFunction { Font, FontWithFallback };

// A literal inside a font call: where it starts in the value text; its
// `literal.length` is its length there.
struct CallLiteral {
  std::size_t offset = 0;
  Literal literal;
};

struct FontCall {
  FontFunction function = FontFunction::Font;
  std::size_t length = 0;  // bytes of the call itself, from the start of the value text
  CallLiteral family;      // always a String literal
  std::optional<CallLiteral> weight;  // a String ("Bold") or a Number (600)
  std::optional<CallLiteral> style;   // a String ("Italic")
  std::optional<CallLiteral> italic;  // a Boolean
};

// The font call of a value text, or why the value is not one that can be edited.
std::expected<FontCall, std::string> read_font_call(std::string_view value_text);

// The same, also refusing a call that the code below its line goes on with
// (`wezterm.font("X")` and then a line `.. x`), as `editable_literal` does for
// a literal: `value` is the value text and `value_end` the offset just after
// it in `text`.
std::expected<FontCall, std::string> editable_font_call(std::string_view text, std::string_view value,
                                                        std::size_t value_end);

// Lua source for a new family, quoted as the call's family is: single or
// double quotes kept, a long-bracket family written in double quotes.
std::string font_family_literal(const FontCall& call, std::string_view family);

}  // namespace dialsmith_core::lua
