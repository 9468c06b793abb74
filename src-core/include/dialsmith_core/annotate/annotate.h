// Annotating a plain WezTerm configuration: text in, text out, no I/O.
//
// Contract:
//   - `annotate` only ever adds whole lines: a decorator above each setting it
//     annotates (with the setting's indentation and line ending), and the two
//     tuner markers when the text has none. Removing the added lines gives
//     back the original bytes (a byte-order mark stays first; when the last
//     line has no line end, an end marker after it is joined by the file's
//     line end and the new last line has none).
//   - It annotates an assignment of a setting the WezTerm reference describes
//     (model/settings_reference.h) whose value is one editable literal
//     (lua/literal.h) or, for a font, a font call with a literal family,
//     written so the scanner pairs it ("key = value"), whatever its setting
//     path's style (model/setting_paths.h): `config.font_size = 13`,
//     `font_size = 13,` in the returned table, and the entries of nested
//     tables (`colors = { tab_bar = { active_tab = {`) one per line.
//   - Every added decorator builds its widget from the value in the file:
//     slider ranges are widened to include the value, a select lists the value,
//     colours are six-digit hex only.
//   - With markers in the text only the settings between them are annotated;
//     without markers, the start marker goes above the first added decorator
//     and the end marker below the last annotated setting, each indented like
//     its neighbour. A text with one marker or markers out of order is refused.
//   - Annotating an annotated text adds nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/base/error.h"

namespace dialsmith_core::annotate {

// The kind of control a decorator makes.
enum class Control { Slider, Select, ColorPicker, Toggle, Font, ColorScheme };

// Why a setting got no decorator.
enum class SkipReason {
  Boolean,          // a boolean where the setting takes another type
  Expression,       // a call, an expression or a table, not a literal
  MultiLine,        // the value continues on the next line
  Unknown,          // not a setting dialsmith knows
  NoControl,        // known, but no control suits it (a table, a deprecated setting)
  Decorated,        // a decorator already applies to it
  ColorNotation,    // a colour not written #rrggbb (names, #rgb, #rrggbbaa, rgba())
  WrongType,        // a text where a number belongs, a fraction for a whole-number setting, ...
  Unwritable,       // a value a decorator cannot carry (a negative number, an option with a quote or a comma)
  SharedKey,        // its key as the scanner sees it already names another setting
  NotPaired,        // not written "key = value" with blanks around "=", so the scanner cannot pair it
  OutsideRegion,    // a known setting outside the existing tuner markers
  Table,            // a table of its own shape (key bindings, launch menus, ...), or a function
  Removed,          // a setting WezTerm no longer has
};

struct Annotated {
  std::string key;      // the key as the scanner reports it ("config.font_size", "font_size")
  std::string setting;  // its setting path ("font_size", "colors.tab_bar.active_tab.bg_color")
  std::size_t line = 0; // the assignment's 1-based line in the original text
  Control control = Control::Slider;
  std::string decorator;  // the added decorator, without indentation and line end
};

struct Skipped {
  std::string key;
  std::size_t line = 0;  // 1-based, in the original text
  SkipReason reason = SkipReason::Unknown;
};

struct AnnotateResult {
  std::string text;  // the annotated text; equal to the input when nothing was annotated
  std::vector<Annotated> annotated;  // in file order
  std::vector<Skipped> skipped;      // in file order
  bool markers_added = false;
  std::vector<std::size_t> added_lines;  // 1-based lines of `text` that were added, ascending
};

// Fails only on markers the scanner would refuse (one missing, or the end
// before the start): a Config error.
Result<AnnotateResult> annotate(std::string_view text);

// "boolean" / "booleans", "call or expression" / "calls or expressions", ...
std::string_view reason_text(SkipReason reason, bool plural);
// A stable identifier for scripts: "boolean", "expression", "multi_line", ...
std::string_view reason_id(SkipReason reason);

// The widget kind a control makes: "slider", "select", "color_picker",
// "toggle", "font", "color_scheme".
std::string_view control_id(Control control);

}  // namespace dialsmith_core::annotate
