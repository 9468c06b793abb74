// Planning edits of a configuration text: text in, text out, no I/O.
//
// Contract:
//   - A change names an entry by its key as the scanner reports it
//     ("config.font_size", or "font_size" in a table-style file) or by its
//     widget id ("widget-font-size"). When a key occurs in several entries,
//     the last one, which Lua ends up using, is the one edited.
//   - The new value goes through the entry's widget: `validate_value` first
//     (a refusal carries the widget's own message), then `set_value` (a slider
//     snaps to its step). This works whatever the file holds now, so a broken
//     value can be repaired. The literal written is the value the widget holds
//     afterwards, in the file's own quote style for strings and with no more
//     decimals than the slider's grid for numbers.
//   - Only the bytes of each literal change; every other byte of the text is
//     kept. Several changes are planned all or nothing; when two requests
//     name the same entry (by key or by id), the later one wins.
//   - A value is editable when `read_literal` accepts its text and, unless a
//     "," or ";" ends it, the code below does not go on with the expression.
//   - The literal written follows the kind of the widget's value: a number in
//     plain notation, a string in the file's quote style (double quotes for a
//     long bracket, or where the file held no string), true or false.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::edit {

struct EditError {
  enum class Kind {
    Scan,         // the text does not scan (markers); `message` is the scan error's text
    UnknownKey,   // no entry has this key or id
    NotEditable,  // the value is not one literal; `message` says why, `line` where
    Refused,      // the widget refused the value; `message` is the widget's own
    LuaCheck,     // the old text compiled as Lua and the new one does not
    Conflict,     // the file changed since it was read
    Io,           // reading, writing or renaming failed; `message` has the OS text
  };
  Kind kind;
  std::string message;
  std::string key;       // the key or id the error concerns, when there is one
  std::size_t line = 0;  // the assignment's line, when there is one
};

template <typename T>
using EditResult = std::expected<T, EditError>;

struct ChangeRequest {
  std::string key;  // an entry's key or a widget id
  // Plain text read by the kind of the widget's value (a number for a numeric
  // widget, the text itself for text and colour widgets, true/false for a
  // boolean), or a value given as it is (from JSON).
  std::variant<std::string, widgets::traits::WidgetValue> value;
};

struct PlannedChange {
  std::string key;  // the entry's key
  std::string id;   // its widget's id
  std::size_t line = 0;
  std::string old_literal;  // the literal as the file holds it
  std::string new_literal;  // the literal as it will be written
  widgets::traits::WidgetValue value;  // the value written: the widget's after set_value, at the literal's decimals
  bool adjusted = false;   // the widget changed the value asked for (snapped, rounded)
  bool unchanged = false;  // the file already holds this literal: nothing to write
  std::size_t occurrences = 1;  // entries with this key; more than one: the last was edited
};

struct EditPlan {
  std::string new_text;
  // One per entry changed, in the order of the requests (an entry named
  // twice sits where its last request is).
  std::vector<PlannedChange> changes;
};

// One literal a plan rewrites: the bytes [offset, offset + length) of the old
// text become `literal`.
struct Splice {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string literal;
};

// A plan without its new text, for a caller that passes the text on without
// holding it whole: the splices that make it, by offset, none overlapping, and
// only those that change bytes (none when every value was already there).
struct SplicePlan {
  std::vector<Splice> splices;
  std::vector<PlannedChange> changes;  // as in EditPlan
};

// What the file's place tells the plan: the configuration's directory,
// where WezTerm finds the user's colour scheme files (colors/*.toml), so a
// colour scheme widget accepts their names. Empty: no file is read.
struct EditOptions {
  std::filesystem::path config_dir = {};
};

EditResult<EditPlan> plan_edits(std::string_view text, std::span<const ChangeRequest> requests,
                                const EditOptions& options = {});

// The same plan as splices: `plan_edits` is this with the splices applied.
// Only the entries the requests name are made; the rest of the text is walked
// over, so memory stays that of the text.
EditResult<SplicePlan> plan_splices(std::string_view text, std::span<const ChangeRequest> requests,
                                    const EditOptions& options = {});

// The new text of splices made for `text`, as pieces in order: views into
// `text` and into the splices' literals (valid while both are). Empty pieces
// are left out.
std::vector<std::string_view> spliced_pieces(std::string_view text, std::span<const Splice> splices);

// The pieces joined.
std::string apply_splices(std::string_view text, std::span<const Splice> splices);

}  // namespace dialsmith_core::edit
