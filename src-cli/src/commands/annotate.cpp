// dialsmith annotate [--write] [--format text|json] FILE: adds decorators and
// tuner markers for the known settings of a configuration. Without --write it
// prints the unified diff of what it would add; with --write it writes the
// file through the edit engine (Lua check, atomic replace, conflict check).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "app/console.h"
#include "dialsmith_core/annotate/annotate.h"
#include "dialsmith_core/edit/config_file.h"
#include "dialsmith_core/edit/diff.h"
#include "dialsmith_core/text/json_writer.h"
#include "app/logging.h"
#include "app/output.h"

namespace dialsmith::commands {

namespace {

namespace annotate = dialsmith_core::annotate;
using annotate::Control;
using annotate::control_id;

// Fixes the order in which controls appear in the summary line and in the JSON "counts" object.
constexpr std::array kControls = {Control::Slider, Control::Select, Control::ColorPicker,
                                  Control::Toggle, Control::Font, Control::ColorScheme};

// For example, counted(1, "slider", "sliders") gives "1 slider", and n = 0 takes the plural: "0
// sliders".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Every enumerator has a case; the final return covers only values outside the enum.
std::string control_count(Control control, std::size_t n) {
  switch (control) {
    case Control::Slider: return counted(n, "slider", "sliders");
    case Control::Select: return counted(n, "select", "selects");
    case Control::ColorPicker: return counted(n, "colour picker", "colour pickers");
    case Control::Toggle: return counted(n, "toggle", "toggles");
    case Control::Font: return counted(n, "font", "fonts");
    case Control::ColorScheme: return counted(n, "colour scheme", "colour schemes");
  }
  return {};
}

// A linear pass over the annotated entries. It is called once per control, so a summary walks the
// list once for each of the six controls.
std::size_t count_control(const annotate::AnnotateResult& result, Control control) {
  std::size_t n = 0;
  for (const annotate::Annotated& a : result.annotated) n += a.control == control ? 1 : 0;
  return n;
}

// Reasons with their counts, most frequent first (ties in the order of the
// reasons), without the settings outside the region, which get a line of
// their own.
std::vector<std::pair<annotate::SkipReason, std::size_t>> reason_counts(const annotate::AnnotateResult& result) {
  // Builds the counts in first-seen order with a linear search over the distinct reasons found so
  // far.
  std::vector<std::pair<annotate::SkipReason, std::size_t>> counts;
  for (const annotate::Skipped& s : result.skipped) {
    if (s.reason == annotate::SkipReason::OutsideRegion) continue;
    auto found = std::ranges::find(counts, s.reason, &std::pair<annotate::SkipReason, std::size_t>::first);
    if (found == counts.end()) {
      counts.emplace_back(s.reason, 1);
    } else {
      ++found->second;
    }
  }
  // Higher counts come first, and equal counts follow the reasons' enum order. For example, A:2,
  // B:3, C:2 with A before C sorts to B, A, C.
  std::ranges::stable_sort(counts, [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return counts;
}

std::size_t outside_count(const annotate::AnnotateResult& result) {
  std::size_t n = 0;
  for (const annotate::Skipped& s : result.skipped) n += s.reason == annotate::SkipReason::OutsideRegion ? 1 : 0;
  return n;
}

// Prints up to three lines: what was or would be annotated (or "Nothing to annotate."), the
// skipped total with its reasons, and the outside-region count. For example: "Would annotate 3
// settings: 2 sliders, 1 toggle".
void print_summary(const annotate::AnnotateResult& result, bool write) {
  if (result.annotated.empty()) {
    output::line("Nothing to annotate.");
  } else {
    std::string line = std::string(write ? "Annotated " : "Would annotate ") +
                       counted(result.annotated.size(), "setting", "settings") + ":";
    // The separator starts as a single space after the colon and becomes ", " after the first
    // item, so controls with a count of zero leave no gap.
    std::string_view separator = " ";
    for (Control control : kControls) {
      if (const std::size_t n = count_control(result, control); n > 0) {
        line += std::string(separator) + control_count(control, n);
        separator = ", ";
      }
    }
    output::line(line);
  }
  const auto reasons = reason_counts(result);
  if (!reasons.empty()) {
    std::size_t total = 0;
    for (const auto& [reason, n] : reasons) total += n;
    std::string line = "Skipped " + std::to_string(total) + ":";
    std::string_view separator = " ";
    for (const auto& [reason, n] : reasons) {
      // The reason text is asked for in plural form whenever n is not 1.
      line += std::string(separator) + std::to_string(n) + " " + std::string(annotate::reason_text(reason, n != 1));
      separator = ", ";
    }
    output::line(line);
  }
  if (const std::size_t outside = outside_count(result); outside > 0) {
    // For example, one such setting gives "1 known setting lies outside the tuner region."
    output::line(counted(outside, "known setting lies", "known settings lie") + " outside the tuner region.");
  }
}

// Writes a single JSON object with the diff, the written flag, the annotated and skipped lists,
// and the counts. Control counts appear even when zero. Skipped counts list only the reasons
// present, with the outside-region count last.
void print_json(const annotate::AnnotateResult& result, std::string_view diff, bool written) {
  dialsmith_core::json::JsonWriter json;
  json.begin_object();
  json.key("diff");
  json.string(diff);
  json.key("written");
  json.boolean(written);
  json.key("annotated");
  json.begin_array();
  for (const annotate::Annotated& a : result.annotated) {
    json.begin_object();
    json.key("key");
    json.string(a.key);
    json.key("setting");
    json.string(a.setting);
    json.key("line");
    json.unsigned_integer(a.line);
    json.key("kind");
    json.string(control_id(a.control));
    json.key("decorator");
    json.string(a.decorator);
    json.end_object();
  }
  json.end_array();
  json.key("skipped");
  json.begin_array();
  for (const annotate::Skipped& s : result.skipped) {
    json.begin_object();
    json.key("key");
    json.string(s.key);
    json.key("line");
    json.unsigned_integer(s.line);
    json.key("reason");
    json.string(annotate::reason_id(s.reason));
    json.end_object();
  }
  json.end_array();
  json.key("counts");
  json.begin_object();
  json.key("annotated");
  json.unsigned_integer(result.annotated.size());
  for (Control control : kControls) {
    json.key(control_id(control));
    json.unsigned_integer(count_control(result, control));
  }
  json.key("skipped");
  json.begin_object();
  for (const auto& [reason, n] : reason_counts(result)) {
    json.key(annotate::reason_id(reason));
    json.unsigned_integer(n);
  }
  if (const std::size_t outside = outside_count(result); outside > 0) {
    json.key(annotate::reason_id(annotate::SkipReason::OutsideRegion));
    json.unsigned_integer(outside);
  }
  json.end_object();
  json.end_object();
  json.end_object();
  output::line(json.str());
}

}  // namespace

// Reads the file, annotates it, diffs the original against the annotated text, optionally writes
// the result, and then reports in text or JSON.
CommandResult handle_annotate(cli::AnnotateArgs args) {
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  auto result = annotate::annotate(*text);
  if (!result) return std::unexpected(with_context("Failed to annotate " + display_path(args.file), result.error()));

  const std::string diff = dialsmith_core::edit::unified_diff(display_path(args.file), *text, result->text);
  // Writes only when something was annotated. So --write with nothing to add leaves the file
  // untouched, and JSON reports "written": false.
  const bool write = args.write && !result->annotated.empty();
  if (write) {
    auto written = dialsmith_core::edit::write_config(args.file, *text, result->text);
    if (!written) {
      return std::unexpected(with_context("Failed to write " + display_path(args.file),
                                          FrontError(logging::escape_terminal_controls(written.error().message))));
    }
  }

  if (args.format == "json") {
    print_json(*result, diff, write);
    return {};
  }
  // The diff is printed only as a preview without --write. JSON output always carries the diff,
  // written or not.
  if (!args.write) output::write(terminal_diff(diff));
  // Receives the flag rather than `write`, so with --write the wording is "Annotated" even when
  // nothing was annotated.
  print_summary(*result, args.write);
  if (write) output::line("Wrote " + logging::escape_terminal_controls(display_path(args.file)) + ".");
  return {};
}

}  // namespace dialsmith::commands
