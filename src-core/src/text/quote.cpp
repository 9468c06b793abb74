#include "dialsmith_core/text/quote.h"

#include <cstdio>

#include "dialsmith_core/text/unicode.h"
#include "unicode_tables.h"

namespace dialsmith_core::text {
namespace {

// Control, format, surrogate, private-use, unassigned and separator characters
// (other than the blank) are not printable; neither are grapheme-extending marks
// shown on their own.
bool needs_unicode_escape(char32_t cp) {
  using enum unicode_tables::GeneralCategory;
  switch (unicode_tables::general_category(cp)) {
    case Cc:
    case Cf:
    case Cs:
    case Co:
    case Cn:
    case Zl:
    case Zp:
    case Zs:
      // The no-break space U+00A0 is Zs and gets escaped; only the ASCII blank is kept.
      return cp != U' ';
    default:
      return unicode_tables::contains(unicode_tables::grapheme_extend, cp);
  }
}

void append_unicode_escape(std::string& out, char32_t cp) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      // Fast path: a run of printable ASCII.
      std::size_t start = i;
      while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\') break;
        ++i;
      }
      out.append(text, start, i - start);
      continue;
    }
    // decode_utf8 gives the code point and its byte length, and the default case copies exactly
    // those bytes.
    DecodedChar d = decode_utf8(text, i);
    switch (d.code_point) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (needs_unicode_escape(d.code_point)) {
          append_unicode_escape(out, d.code_point);
        } else {
          out.append(text, i, d.length);
        }
    }
    i += d.length;
  }
  out += '"';
}

std::string debug_quote(std::string_view text) {
  std::string out;
  // Room for the text and both quotes; any escapes grow the string beyond that.
  out.reserve(text.size() + 2);
  append_debug_quoted(out, text);
  return out;
}

}  // namespace dialsmith_core::text
