// The inspect document: one JSON text describing a configuration file for
// tools and for the browser tuner. `dialsmith inspect` prints it and the
// server's GET /api/config returns it (with a version member added).
//
// Layout (our JSON writer's), members in this order:
//   {
//     "file": path as given (text),
//     "version": content version (only when asked for),
//     "error": null, or the scan error's text when the file does not scan
//              (then "widgets" and "problems" are empty),
//     "widgets": [ one per setting, in the order each first appears:
//       { "id", "kind", "key", "setting" (its setting path, or null for an
//         assignment that is not the configuration's), "label" (the
//         reference's label of the path, or one made from the key),
//         "tooltip" (text or null), "description", "category" ("Other" for a
//         setting the reference does not describe), "default" (WezTerm's
//         default as a Lua literal, when it is one), "documentation" (the
//         setting's page) (each text or null), "enabled",
//         "value" (the current value as JSON), "value_problem" (only when
//         the decorator refuses that value: why; the widget is then made
//         with a value it accepts, for its control to put the value right;
//         a "widget_failed" problem names it too), "line", "decorator_line",
//         "occurrences" (entries of this setting; more than one: the last wins),
//         for a font widget when the caller can tell, "installed" (bool),
//         "editable" (bool), "not_editable_reason" (text or null),
//         "render_data" (the widget's render data object) } ],
//     "problems": [ in line order:
//       { "line", "kind" ("decorator_failed", "no_assignment",
//         "followed_by_decorator", "not_an_assignment", "widget_failed"),
//         "key" (text or null), "decorator" (text), "message" },
//       then what WezTerm would refuse or ignore (model/check.h), in line
//       order, for a text of at most MAX_CHECKED_BYTES:
//       { "line" (0 for the whole file), "kind" ("wezterm_error" or
//         "wezterm_warning"), "key" (the setting path, or null), "decorator"
//         (null), "message"; a file that does not compile:
//         "WezTerm cannot load this file: line N: ..." } ]
//   }
//
// Settings, their ids and which assignment counts come from the
// configuration model (model/config_model.h): several entries of one setting
// are one widget, built from the last of them, the one Lua ends up using and
// the one `set` edits, so its value, lines and editability are that entry's.
// When that entry's widget cannot be built a "widget_failed" problem names
// it, and the setting has no widget unless only its value was refused. Lines are 1-based:
// a scanner problem has its decorator's line, a "widget_failed" problem the
// line of the assignment whose value or decorator did not make a widget.
//
// Widgets are made through GLOBAL_REGISTRY, which must hold the kinds the
// file uses (start-up registers the core kinds).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::json {
class JsonWriter;
}

namespace dialsmith_core::inspect {

struct InspectOptions {
  std::string file;                    // the path as it is shown
  std::optional<std::string> version;  // written as "version" when present
  // The configuration's directory, where WezTerm finds the user's colour
  // schemes (colors/*.toml); empty: no file is read.
  std::filesystem::path config_dir = {};
  // Whether a font family is installed here; when given, a font widget gets
  // "installed" (a config travels between machines, so an absent family is
  // still a valid value).
  std::function<bool(std::string_view family)> font_installed = {};
};

// WezTerm's rules are judged for texts up to this size: real configurations
// are tens of KB, and `dialsmith check` judges any size.
inline constexpr std::size_t MAX_CHECKED_BYTES = 4 * 1024 * 1024;

// The document for a configuration text, without a final line break.
std::string inspect_document(std::string_view text, const InspectOptions& options);

// The document with what it found, for a caller that sets an exit status.
struct InspectReport {
  std::string document;
  bool scan_failed = false;        // "error" is set
  std::size_t problem_count = 0;   // entries of "problems"
};
InspectReport inspect_report(std::string_view text, const InspectOptions& options);

// What a document written in pieces found.
struct InspectSummary {
  bool scan_failed = false;       // "error" is set
  std::size_t problem_count = 0;  // entries of "problems"
};

// The same document handed to `write` in pieces (views valid during the call)
// as it is made: the widgets are made one at a time and never held together,
// so memory stays about that of the text however long the document is. The
// pieces joined are `inspect_document(text, options)`.
InspectSummary write_inspect_document(std::string_view text, const InspectOptions& options,
                                      const std::function<void(std::string_view)>& write);

// Whether the document has anything to report: a scan error or a problem.
// (validate --strict fails on exactly these.)
bool has_findings(std::string_view text);

// A widget value as JSON, as the document's "value" members show it: strings
// and colours as strings, numbers through the writer, booleans, lists as
// arrays and objects as objects in their own order.
void write_widget_value(json::JsonWriter& writer, const widgets::traits::WidgetValue& value);

// A short, stable version of a content: 16 lower-case hex digits of its
// 64-bit FNV-1a hash.
std::string content_version(std::string_view text);

}  // namespace dialsmith_core::inspect
