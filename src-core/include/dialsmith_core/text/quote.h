// Quoted texts for diagnostic output (the dump form of annotations and errors,
// the diagnostic form of widget values): the text in double quotes with
// backslash, double quote, tab, carriage return, line feed and NUL escaped as
// \\ \" \t \r \n \0, and every other control or non-printable character and
// every grapheme-extending mark written as \u{hex} (lower-case hex digits, no
// leading zeros). A single quote is not escaped.
#pragma once

#include <string>
#include <string_view>

namespace dialsmith_core::text {

std::string debug_quote(std::string_view text);

// Appends the quoted form to `out`.
void append_debug_quoted(std::string& out, std::string_view text);

}  // namespace dialsmith_core::text
