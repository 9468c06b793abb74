#include "dialsmith_core/text/escape.h"

#include <cstdio>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::text {

// Unsafe means C0 controls, DEL and C1 (0x7F–0x9F), the bidi embeddings and overrides
// U+202A–U+202E, and the isolates U+2066–U+2069.
bool is_terminal_unsafe(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void append_escaped_for_terminal(std::string& out, std::string_view text, Layout layout) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Fast path: a run of printable ASCII is copied as it is.
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
           static_cast<unsigned char>(text[run]) < 0x7F) {
      ++run;
    }
    out.append(text, i, run - i);
    i = run;
    if (i == text.size()) break;

    const auto byte = static_cast<unsigned char>(text[i]);
    // Keep passes only tab and line feed; carriage return is still escaped.
    if (layout == Layout::Keep && (byte == '\t' || byte == '\n')) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    const DecodedChar d = decode_utf8(text, i);  // an ill-formed byte reads as U+FFFD, length 1
    if (is_terminal_unsafe(d.code_point)) {
      char buffer[16];
      const int n = std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(d.code_point));
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (d.code_point == 0xFFFD && (byte != 0xEF || d.length != 3)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text, i, d.length);
    }
    i += d.length;
  }
}

std::string escape_for_terminal(std::string_view text, Layout layout) {
  std::string out;
  out.reserve(text.size());
  append_escaped_for_terminal(out, text, layout);
  return out;
}

}  // namespace dialsmith_core::text
