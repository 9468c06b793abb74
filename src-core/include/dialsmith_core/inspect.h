// The inspect document: one JSON text describing a configuration file for
// tools and for the browser tuner. `dialsmith inspect` prints it and the
// server's GET /api/config returns it (with a version member added).
//
// Layout (our JSON writer's), members in this order:
//   {
//     "file": path as given (text),
//     "version": content version (only when asked for),
//     "error": null, or the scan error's text when the file does not scan
//              (then "widgets" is empty),
//     "widgets": [ one per widget id, in file order:
//       { "id", "kind", "key", "label", "tooltip" (text or null), "enabled",
//         "value" (the current value as JSON), "line", "decorator_line",
//         "editable" (bool), "not_editable_reason" (text or null),
//         "render_data" (the widget's render data object) } ],
//     "problems": [ in line order:
//       { "line", "kind" ("decorator_failed", "no_assignment",
//         "followed_by_decorator", "not_an_assignment", "widget_failed"),
//         "key" (text or null), "decorator" (text or null), "message" } ]
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dialsmith_core::inspect {

struct InspectOptions {
  std::string file;                    // the path as it is shown
  std::optional<std::string> version;  // written as "version" when present
};

// The document for a configuration text, without a final line break.
std::string inspect_document(std::string_view text, const InspectOptions& options);

// Whether the document has anything to report: a scan error or a problem.
// (validate --strict fails on exactly these.)
bool has_findings(std::string_view text);

// A short, stable version of a content: 16 lower-case hex digits of a 64-bit hash.
std::string content_version(std::string_view text);

}  // namespace dialsmith_core::inspect
