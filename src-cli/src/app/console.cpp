/*
 * Decides once per process whether console text is coloured, from three environment variables and
 * whether standard output is a terminal, and wraps text in ANSI SGR sequences when it is.
 * decide_color holds the rule on a plain value, so it can be checked without touching the
 * environment. colors_enabled caches its answer in a function-local static, so later changes to
 * the environment have no effect. paint, paint_background and paint_padded feed that cached answer
 * to sgr and truecolor_background. Padding is measured in UTF-8 characters before escape codes are
 * added, so the codes never count toward a width.
 */
#include "app/console.h"

#include <unistd.h>

#include <cstdlib>

namespace dialsmith::console {
namespace {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

bool decide_color(const ColorEnvironment& env) {
  // CLICOLOR_FORCE set to anything but "0", even an empty string, wins over every other input; set
  // to "0" it counts as unset and the later rules decide.
  if (env.clicolor_force && *env.clicolor_force != "0") return true;
  // NO_COLOR turns colour off whatever its value, including empty.
  if (env.no_color) return false;
  // An unset CLICOLOR allows colour; only the exact value "0" forbids it, and even when allowed
  // only a terminal on stdout gives colour.
  const bool clicolor = !env.clicolor || *env.clicolor != "0";
  return clicolor && env.stdout_is_terminal;
}

bool colors_enabled() {
  // Initialised on the first call only, so the environment and the terminal check are read just
  // once per process.
  static const bool enabled = decide_color(ColorEnvironment{
      .clicolor_force = env_var("CLICOLOR_FORCE"),
      .no_color = env_var("NO_COLOR"),
      .clicolor = env_var("CLICOLOR"),
      .stdout_is_terminal = ::isatty(STDOUT_FILENO) == 1,
  });
  return enabled;
}

std::string sgr(std::string_view text, Style style, bool enabled) {
  // A plain style yields no escape codes at all, so no empty "\x1b[m...\x1b[0m" wrapper is ever
  // written.
  if (!enabled || style.is_plain()) return std::string(text);
  std::string out = "\x1b[";
  bool first = true;
  // Joins codes with ';' so all attributes share one sequence, e.g. bold cyan gives "\x1b[1;36m".
  auto code = [&](int value) {
    if (!first) out += ';';
    out += std::to_string(value);
    first = false;
  };
  // Attribute codes come before the colour code in the fixed order bold, dimmed, underline,
  // whatever order the style was chained in.
  if (style.is_bold) code(1);
  if (style.is_dimmed) code(2);
  if (style.is_underline) code(4);
  // Color's enumerator values are the SGR foreground codes themselves, so the cast writes them
  // directly.
  if (style.color != Color::None) code(static_cast<int>(style.color));
  out += 'm';
  out += text;
  // Resets all attributes after the text so the style does not run on into what follows.
  out += "\x1b[0m";
  return out;
}

std::string paint(std::string_view text, Style style) { return sgr(text, style, colors_enabled()); }

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string truecolor_background(std::string_view text, std::string_view hex, bool enabled) {
  // Anything but "#" followed by exactly six characters returns the text unchanged, e.g. "#fff" or
  // "rgba(1,2,3,0.5)".
  if (!enabled || hex.size() != 7 || hex[0] != '#') return std::string(text);
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit(hex[1 + 2 * i]);
    const int low = hex_digit(hex[2 + 2 * i]);
    // A non-hexadecimal character in any pair drops the colour entirely rather than writing a
    // partial sequence.
    if (high < 0 || low < 0) return std::string(text);
    // Two hex digits per channel: "#ff5555" gives 255, 85, 85.
    channels[i] = high * 16 + low;
  }
  std::string out = "\x1b[48;2;" + std::to_string(channels[0]) + ";" + std::to_string(channels[1]) + ";" +
                    std::to_string(channels[2]) + "m";
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string paint_background(std::string_view text, std::string_view hex) {
  return truecolor_background(text, hex, colors_enabled());
}

std::string pad(std::string_view text, std::size_t width) {
  std::string padded(text);
  const std::size_t visible = display_width(text);
  // A text already at or beyond the width gets no spaces and is never shortened.
  if (visible < width) padded.append(width - visible, ' ');
  return padded;
}

std::string paint_padded(std::string_view text, Style style, std::size_t width) {
  // Pads before painting, so the spaces sit inside the colour sequence and only the visible text
  // counts toward the width.
  return paint(pad(text, width), style);
}

std::size_t display_width(std::string_view text) {
  // Counts code points, not terminal columns: an emoji counts as one, and a stray continuation
  // byte counts as nothing.
  std::size_t count = 0;
  for (unsigned char byte : text) {
    // Every byte except UTF-8 continuation bytes starts a character.
    if ((byte & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace dialsmith::console
