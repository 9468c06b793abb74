/*
 * Checks the colour rule on constructed environments, the layout of SGR sequences for each style,
 * padding by display characters, and the parsing of "#rrggbb" backgrounds. Each test is
 * table-driven: a case array runs through one loop and names the failing case where it can. No
 * test reads the real environment or the process-wide decision, since every call passes the
 * enabled flag or the environment explicitly.
 */
#include "app/console.h"

#include <gtest/gtest.h>

namespace dialsmith::console {
namespace {

// The cases cover each precedence step. CLICOLOR_FORCE "0" falls back to the terminal check. An
// empty CLICOLOR_FORCE or NO_COLOR still counts as set. NO_COLOR beats CLICOLOR_FORCE=0.
TEST(Console, ColourDecision) {
  struct Case {
    const char* name;
    ColorEnvironment env;
    bool expected;
  };
  // Fields are given by position in ColorEnvironment's order: CLICOLOR_FORCE, NO_COLOR, CLICOLOR,
  // then whether stdout is a terminal.
  const Case cases[] = {
      {"terminal, nothing set", {std::nullopt, std::nullopt, std::nullopt, true}, true},
      {"pipe, nothing set", {std::nullopt, std::nullopt, std::nullopt, false}, false},
      {"CLICOLOR_FORCE=1 on a pipe", {"1", std::nullopt, std::nullopt, false}, true},
      {"CLICOLOR_FORCE=0 on a terminal", {"0", std::nullopt, std::nullopt, true}, true},
      {"CLICOLOR_FORCE=0 on a pipe", {"0", std::nullopt, std::nullopt, false}, false},
      {"CLICOLOR_FORCE empty counts as set", {"", std::nullopt, std::nullopt, false}, true},
      {"CLICOLOR_FORCE wins over NO_COLOR", {"1", "1", std::nullopt, false}, true},
      {"NO_COLOR on a terminal", {std::nullopt, "1", std::nullopt, true}, false},
      {"NO_COLOR empty still counts", {std::nullopt, "", std::nullopt, true}, false},
      {"NO_COLOR with CLICOLOR_FORCE=0", {"0", "1", std::nullopt, true}, false},
      {"CLICOLOR=0 on a terminal", {std::nullopt, std::nullopt, "0", true}, false},
      {"CLICOLOR=1 on a pipe", {std::nullopt, std::nullopt, "1", false}, false},
      {"CLICOLOR=1 on a terminal", {std::nullopt, std::nullopt, "1", true}, true},
      {"CLICOLOR=0 overridden by CLICOLOR_FORCE", {"1", std::nullopt, "0", false}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_color(c.env), c.expected) << c.name;
}

// The last case chains underline, dimmed, bold, magenta and still expects 1;2;4;35, so the code
// order comes from sgr and not from the chaining order.
TEST(Console, OneSequenceWithStyleCodesFirst) {
  struct Case {
    Style style;
    const char* expected;
  };
  const Case cases[] = {
      {Style{}, "hi"},
      {Style{}.red(), "\x1b[31mhi\x1b[0m"},
      {Style{}.green(), "\x1b[32mhi\x1b[0m"},
      {Style{}.yellow(), "\x1b[33mhi\x1b[0m"},
      {Style{}.blue(), "\x1b[34mhi\x1b[0m"},
      {Style{}.magenta(), "\x1b[35mhi\x1b[0m"},
      {Style{}.cyan(), "\x1b[36mhi\x1b[0m"},
      {Style{}.bold(), "\x1b[1mhi\x1b[0m"},
      {Style{}.dimmed(), "\x1b[2mhi\x1b[0m"},
      {Style{}.cyan().bold(), "\x1b[1;36mhi\x1b[0m"},
      {Style{}.blue().underline(), "\x1b[4;34mhi\x1b[0m"},
      {Style{}.underline().dimmed().bold().magenta(), "\x1b[1;2;4;35mhi\x1b[0m"},
  };
  for (const auto& c : cases) {
    // With colour off, every style, plain or not, must give the bare text.
    EXPECT_EQ(sgr("hi", c.style, true), c.expected);
    EXPECT_EQ(sgr("hi", c.style, false), "hi");
  }
}

TEST(Console, PaddingCountsDisplayCharactersOnly) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* expected;
  };
  // The German and emoji cases have more bytes than characters, so a byte-based width would pad
  // them too little: "Größe" is seven bytes but five characters, and padding it to 7 adds two
  // spaces.
  const Case cases[] = {
      {"id", 5, "id   "},
      {"", 3, "   "},
      {"exact", 5, "exact"},
      {"longer than width", 4, "longer than width"},  // never cut
      {"Größe", 7, "Größe  "},                        // two-byte characters count once
      {"📄 x", 5, "📄 x  "},                            // an emoji is one character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pad(c.text, c.width), c.expected) << c.text;
    // Checks the width invariant: after padding, the width is the larger of the requested width
    // and the text's own width.
    EXPECT_EQ(display_width(pad(c.text, c.width)), std::max(c.width, display_width(c.text))) << c.text;
  }
  // Coloured, the sequences add no width: the padding sits inside them.
  EXPECT_EQ(sgr(pad("Type", 8), Style{}.bold(), true), "\x1b[1mType    \x1b[0m");
}


TEST(Console, TruecolorBackgroundOnlyForSixDigitHex) {
  struct Case {
    const char* hex;
    const char* expected;
  };
  // The expected values trace the channel parsing: "#A0b0C0" mixes letter cases and gives 160,
  // 176, 192.
  const Case cases[] = {
      {"#ff5555", "\x1b[48;2;255;85;85m  \x1b[0m"},
      {"#000000", "\x1b[48;2;0;0;0m  \x1b[0m"},
      {"#A0b0C0", "\x1b[48;2;160;176;192m  \x1b[0m"},
      // Unset, short, long, not hexadecimal, not "#...": the text alone.
      {"", "  "},
      {"#fff", "  "},
      {"#ff55550", "  "},
      {"#ff55zz", "  "},
      {"rgba(1,2,3,0.5)", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    // The text is two spaces, so the only difference between cases is the escape sequence around
    // them.
    EXPECT_EQ(truecolor_background("  ", c.hex, true), c.expected);
    EXPECT_EQ(truecolor_background("  ", c.hex, false), "  ");
  }
}

}  // namespace
}  // namespace dialsmith::console
