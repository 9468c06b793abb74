#include "dialsmith_core/text/unicode.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "unicode_tables.h"

namespace dialsmith_core::text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `i`, or 0 when ill-formed.
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (!is_continuation(static_cast<unsigned char>(s[i + k]))) return 0;
  }
  return len;
}

// Bytes of the maximal ill-formed subpart at `i`: a lead byte and the
// continuation bytes that still fit it, replaced together by one U+FFFD.
std::size_t ill_formed_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 1;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  std::size_t n = 1;
  while (n < len && i + n < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + n]);
    if (n == 1 ? (b < lo || b > hi) : !is_continuation(b)) break;
    ++n;
  }
  return n;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_ascii_whitespace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The code points of `text`, each ill-formed part replaced by one U+FFFD as
// to_utf8_lossy does.
std::vector<char32_t> decode_lossy(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (valid_sequence_length(text, i) == 0) {
      out.push_back(0xFFFD);
      i += ill_formed_length(text, i);
      continue;
    }
    DecodedChar d = decode_utf8(text, i);
    out.push_back(d.code_point);
    i += d.length;
  }
  return out;
}

// Whether a cased letter is met first when walking from `from` by `step`,
// past case-ignorable characters. A character both cased and case-ignorable
// (a modifier letter such as U+02B0) is passed over as ignorable.
bool cased_letter_beyond(const std::vector<char32_t>& cps, std::size_t from, int step) {
  for (std::size_t i = from; i < cps.size(); i += static_cast<std::size_t>(step)) {
    if (unicode_tables::contains(unicode_tables::case_ignorable, cps[i])) continue;
    return unicode_tables::contains(unicode_tables::cased, cps[i]);
  }
  return false;
}

// Capital sigma at `i` lowers to final sigma at the end of a word: after a
// cased letter and not before one (Final_Sigma of SpecialCasing.txt).
bool is_final_sigma(const std::vector<char32_t>& cps, std::size_t i) {
  // Walking back from index 0 wraps to SIZE_MAX, which ends the loop.
  return !cased_letter_beyond(cps, i + 1, 1) && cased_letter_beyond(cps, i - 1, -1);
}

enum class Case { upper, lower };

// Full case mapping in the root locale: the unconditional mappings of
// SpecialCasing.txt, then the simple ones, and final sigma in context.
std::string map_case(std::string_view text, Case to) {
  const std::vector<char32_t> cps = decode_lossy(text);
  const auto full = to == Case::upper ? unicode_tables::full_upper : unicode_tables::full_lower;
  const auto simple = to == Case::upper ? unicode_tables::simple_upper : unicode_tables::simple_lower;
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    if (cp < 0x80) {
      const bool flip = to == Case::upper ? (cp >= U'a' && cp <= U'z') : (cp >= U'A' && cp <= U'Z');
      out += static_cast<char>(flip ? cp ^ 0x20 : cp);
      continue;
    }
    if (to == Case::lower && cp == 0x3A3 && is_final_sigma(cps, i)) {
      append_utf8(out, 0x3C2);
      continue;
    }
    if (const auto* mapping = unicode_tables::find_full(full, cp)) {
      for (char32_t c : mapping->to) {
        if (c != 0) append_utf8(out, c);
      }
      continue;
    }
    append_utf8(out, unicode_tables::map_simple(simple, cp));
  }
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, the bulk of a configuration file, 32 and then eight
    // bytes at a time.
    while (i + 32 <= bytes.size()) {
      std::uint64_t words[4];
      std::memcpy(words, bytes.data() + i, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) != 0) break;
      i += 32;
    }
    while (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i == bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = valid_sequence_length(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t len = valid_sequence_length(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      i += ill_formed_length(bytes, i);
      continue;
    }
    out.append(bytes.substr(i, len));
    i += len;
  }
  return out;
}

bool is_unicode_whitespace(char32_t code_point) {
  return unicode_tables::contains(unicode_tables::white_space, code_point);
}

DecodedChar decode_utf8(std::string_view text, std::size_t offset) {
  const auto b0 = static_cast<unsigned char>(text[offset]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = valid_sequence_length(text, offset);
  if (len == 0) return {0xFFFD, 1};
  char32_t cp = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[offset + k]) & 0x3F);
  return {cp, len};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!is_ascii_whitespace(c)) break;
      ++i;
      continue;
    }
    DecodedChar d = decode_utf8(text, i);
    if (!is_unicode_whitespace(d.code_point)) break;
    i += d.length;
  }
  return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto c = static_cast<unsigned char>(text[end - 1]);
    if (c < 0x80) {
      if (!is_ascii_whitespace(c)) break;
      --end;
      continue;
    }
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    DecodedChar d = decode_utf8(text, start);
    if (start + d.length != end || !is_unicode_whitespace(d.code_point)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string to_upper(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  return map_case(text, Case::upper);
}

std::string to_lower(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return map_case(text, Case::lower);
}

}  // namespace dialsmith_core::text
