/*
 * Builds a Lua configuration text that a benchmark scans: a fixed header, then one annotated entry
 * per index between the tuner start and end markers, then a return line.
 */
#include "generate_config.h"

#include <string>

namespace dialsmith_bench {

std::string generate_config(std::size_t entries) {
  std::string out =
      "local wezterm = require 'wezterm'\n"
      "local config = wezterm.config_builder()\n"
      "-- <<TUNER-START>>\n";
  // Reserves about 120 bytes per entry plus 128 for the header and footer; for 100,000 entries
  // that is 12,000,128 bytes, so the appends below need not reallocate.
  out.reserve(entries * 120 + 128);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    // Cycles through four decorator kinds by index; index 6 gives case 2, a colour picker with two
    // assignment lines.
    switch (i % 4) {
      case 0:
        out += "-- @ui:slider(min=8, max=72, step=1, label=\"Font size " + n + "\")\n";
        out += "config.font_size_" + n + " = 14\n";
        break;
      case 1:
        out += "-- @ui:select(options=[block, bar, underline], label=\"Cursor style " + n + "\")\n";
        out += "config.cursor_style_" + n + " = \"block\"\n";
        break;
      case 2:
        out += "-- @ui:color_picker(format=\"hex\", alpha=false)\n";
        // Creates the table first, so the field assignment on the next line indexes an existing
        // table.
        out += "config.colors_" + n + " = config.colors_" + n + " or {}\n";
        out += "config.colors_" + n + ".background = \"#1e1e2e\" -- background\n";
        break;
      default:
        out += "-- @ui:theme_selector(allow_custom=true, presets={dark: \"Dracula\", light: \"Solarized\"})\n";
        out += "config.color_scheme_" + n + " = \"Dracula\"\n";
        break;
    }
    out += "\n";
  }
  out += "-- <<TUNER-END>>\nreturn config\n";
  return out;
}

}  // namespace dialsmith_bench
