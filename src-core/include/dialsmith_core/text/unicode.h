// Unicode helpers over UTF-8 text: validation, trimming of Unicode white space
// (the White_Space property), full case mapping and code point iteration.
// Offsets and lengths count bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialsmith_core::text {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Replaces every ill-formed sequence by U+FFFD (for showing a path as text).
std::string to_utf8_lossy(std::string_view bytes);

// Whether the code point has the Unicode White_Space property.
bool is_unicode_whitespace(char32_t code_point);

// Removes leading and trailing Unicode white space. The text must be valid UTF-8.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Decodes the code point starting at `offset` of valid UTF-8 text; returns the
// code point and its length in bytes.
struct DecodedChar {
  char32_t code_point;
  std::size_t length;
};
DecodedChar decode_utf8(std::string_view text, std::size_t offset);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t code_point);

// Full Unicode case mapping of a whole text (ß -> SS, final sigma in context).
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace dialsmith_core::text
