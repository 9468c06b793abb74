// Console colour: the one place that decides whether console text is coloured
// and that writes ANSI SGR sequences. Handlers describe a style and hand text
// to `paint`; they never write escape codes themselves.
//
// The decision is taken once per process, from the environment and whether
// standard output is a terminal:
//   CLICOLOR_FORCE set and not "0"      -> colour
//   otherwise NO_COLOR set (any value)  -> no colour
//   otherwise CLICOLOR not "0" and stdout is a terminal -> colour
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialsmith::console {

enum class Color : std::uint8_t { None = 0, Red = 31, Green = 32, Yellow = 33, Blue = 34, Magenta = 35, Cyan = 36 };

// A text style: any of bold, dimmed and underline, and at most one colour.
// Built by chaining, e.g. `Style{}.bold().cyan()`.
struct Style {
  bool is_bold = false;
  bool is_dimmed = false;
  bool is_underline = false;
  Color color = Color::None;

  constexpr Style bold() const { return with([](Style& s) { s.is_bold = true; }); }
  constexpr Style dimmed() const { return with([](Style& s) { s.is_dimmed = true; }); }
  constexpr Style underline() const { return with([](Style& s) { s.is_underline = true; }); }
  constexpr Style red() const { return colored(Color::Red); }
  constexpr Style green() const { return colored(Color::Green); }
  constexpr Style yellow() const { return colored(Color::Yellow); }
  constexpr Style blue() const { return colored(Color::Blue); }
  constexpr Style magenta() const { return colored(Color::Magenta); }
  constexpr Style cyan() const { return colored(Color::Cyan); }
  constexpr Style colored(Color c) const { return with([c](Style& s) { s.color = c; }); }

  constexpr bool is_plain() const { return !is_bold && !is_dimmed && !is_underline && color == Color::None; }

 private:
  template <typename F>
  constexpr Style with(F f) const {
    Style copy = *this;
    f(copy);
    return copy;
  }
};

// The environment as the colour decision reads it: nullopt for an unset variable.
struct ColorEnvironment {
  std::optional<std::string> clicolor_force;
  std::optional<std::string> no_color;
  std::optional<std::string> clicolor;
  bool stdout_is_terminal = false;
};

// The decision rule itself, for a given environment.
bool decide_color(const ColorEnvironment& env);

// The process-wide decision, taken on first use from the real environment.
bool colors_enabled();

// `text` wrapped in one SGR sequence for `style` when `enabled` ("\x1b[1;36m" ...
// "\x1b[0m"); the bare text when not enabled or when the style is plain.
std::string sgr(std::string_view text, Style style, bool enabled);

// `text` in `style`, coloured as the process-wide decision says.
std::string paint(std::string_view text, Style style);

// Like `paint`, with the text padded on the right with spaces to `width`
// display characters. Only the text counts toward the width, never the escape
// sequences; a longer text is kept whole.
std::string paint_padded(std::string_view text, Style style, std::size_t width);

// `text` on a 24-bit background colour given as "#rrggbb", when `enabled`
// ("\x1b[48;2;R;G;Bm" ... "\x1b[0m"). The bare text when not enabled or when
// `hex` is not exactly "#" and six hexadecimal digits (a scheme may leave a
// colour unset or give it as rgba(...)).
std::string truecolor_background(std::string_view text, std::string_view hex, bool enabled);

// `truecolor_background` as the process-wide decision says.
std::string paint_background(std::string_view text, std::string_view hex);

// `text` padded on the right with spaces to `width` display characters.
std::string pad(std::string_view text, std::size_t width);

// The number of display characters (Unicode scalar values) of UTF-8 text.
std::size_t display_width(std::string_view text);

}  // namespace dialsmith::console
