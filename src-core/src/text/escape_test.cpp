/*
 * Tests escape_for_terminal with a table of inputs and their expected output under both layouts.
 * Also checks is_terminal_unsafe against an independent expression for every code point below
 * 0x3000, plus U+10FFFF. The rows cover escape sequences, NUL and DEL, C1 controls, the bidi
 * ranges and their neighbours, ill-formed bytes, a genuine replacement character and empty text.
 */
#include "dialsmith_core/text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace dialsmith_core::text {
namespace {

TEST(EscapeForTerminal, WritesUnsafeCharactersAsHex) {
  struct Case {
    std::string name;
    std::string text;
    std::string escaped;       // Layout::Escape
    std::string kept_layout;   // Layout::Keep
  };
  const Case cases[] = {
      {"plain text", "font_size = 14", "font_size = 14", "font_size = 14"},
      {"clear screen", "a\x1b[2Jb", "a\\u{1b}[2Jb", "a\\u{1b}[2Jb"},
      {"OSC 52 with BEL", "\x1b]52;c;aGk=\x07", "\\u{1b}]52;c;aGk=\\u{7}", "\\u{1b}]52;c;aGk=\\u{7}"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\u{0}b\\u{7f}", "a\\u{0}b\\u{7f}"},
      {"tab and line feed", "a\tb\nc", "a\\u{9}b\\u{a}c", "a\tb\nc"},
      {"carriage return", "a\r\nb", "a\\u{d}\\u{a}b", "a\\u{d}\nb"},
      {"C1 controls", "\xc2\x80x\xc2\x9b", "\\u{80}x\\u{9b}", "\\u{80}x\\u{9b}"},
      {"first after C1 stays", "\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},
      {"bidi embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xae", "\\u{202a}\\u{202e}", "\\u{202a}\\u{202e}"},
      {"bidi isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u{2066}x\\u{2069}", "\\u{2066}x\\u{2069}"},
      {"neighbours of the bidi ranges stay", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
      {"emoji and accents stay", "\xf0\x9f\x8e\xa8 caf\xc3\xa9", "\xf0\x9f\x8e\xa8 caf\xc3\xa9",
       "\xf0\x9f\x8e\xa8 caf\xc3\xa9"},
      // A lone 0x9b is the 8-bit CSI on terminals that read bytes: it never passes.
      {"ill-formed bytes", "a\x9b[2J\xff", "a\xef\xbf\xbd[2J\xef\xbf\xbd", "a\xef\xbf\xbd[2J\xef\xbf\xbd"},
      {"replacement character stays", "\xef\xbf\xbd", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the loop alone would not show which one broke.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escape_for_terminal(c.text), c.escaped);
    // The one-argument call is compared with `escaped`, so its default layout must escape tab and
    // line feed.
    EXPECT_EQ(escape_for_terminal(c.text, Layout::Keep), c.kept_layout);
  }
}

TEST(EscapeForTerminal, UnsafeRangesAreExact) {
  // Going up to 0x3000 crosses every edge of the four ranges, such as 0x1F/0x20 and 0x2069/0x206A,
  // so an off-by-one bound fails here.
  for (char32_t cp = 0; cp < 0x3000; ++cp) {
    const bool expected = cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || (cp >= 0x202a && cp <= 0x202e) ||
                          (cp >= 0x2066 && cp <= 0x2069);
    EXPECT_EQ(is_terminal_unsafe(cp), expected) << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_FALSE(is_terminal_unsafe(0x10FFFF));
}

}  // namespace
}  // namespace dialsmith_core::text
