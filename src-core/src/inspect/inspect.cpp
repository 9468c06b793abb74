// The inspect document (layout in inspect.h), written from the configuration
// model: one widget at a time is made, written and dropped, and the document
// is passed on in pieces, so memory stays about that of the text and the
// model, whatever the document's size.
#include "dialsmith_core/inspect/inspect.h"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/model/check.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/model/settings_reference.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::inspect {
namespace {

using parser::ConfigEntry;
using parser::ScanProblem;
using widgets::traits::WidgetValue;

// Pieces of about this size go to the sink.
constexpr std::size_t kPieceSize = 64 * 1024;

// A setting's widget, with the entry it was made from. A widget that stands
// in for a refused value (model's stand_in) carries the file's value and
// the refusal.
struct Built {
  ConfigEntry entry;
  widgets::registry::WidgetBox widget;
  // Set only by build_stand_in. When present, it replaces the widget's own value in the document,
  // and refusal is written as value_problem.
  std::optional<WidgetValue> file_value = std::nullopt;
  std::string refusal = {};
};

// Fetches the setting's entry, then its widget from the model, and returns the first error. The
// result has no file_value, so it is written as an ordinary widget.
Result<Built> build(const model::ConfigModel& config, const model::Setting& setting) {
  Result<ConfigEntry> entry = config.entry(setting);
  if (!entry) return fail(std::move(entry.error()));
  Result<widgets::registry::WidgetBox> made = config.widget(setting);
  if (!made) return fail(std::move(made.error()));
  return Built{.entry = std::move(*entry), .widget = std::move(*made)};
}

Result<Built> build_stand_in(const model::ConfigModel& config, const model::Setting& setting) {
  Result<ConfigEntry> entry = config.entry(setting);
  if (!entry) return fail(std::move(entry.error()));
  Result<model::ConfigModel::StandIn> stand_in = config.stand_in(setting);
  if (!stand_in) return fail(std::move(stand_in.error()));
  return Built{.entry = std::move(*entry),
               .widget = std::move(stand_in->widget),
               .file_value = std::move(stand_in->file_value),
               .refusal = std::move(stand_in->refusal)};
}

std::string_view problem_kind(ScanProblem::Kind kind) {
  switch (kind) {
    case ScanProblem::Kind::DecoratorFailed:
      return "decorator_failed";
    case ScanProblem::Kind::NoAssignment:
      return "no_assignment";
    case ScanProblem::Kind::FollowedByDecorator:
      return "followed_by_decorator";
    case ScanProblem::Kind::NotAnAssignment:
      return "not_an_assignment";
  }
  return "unknown";
}

void write_optional(json::JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

}  // namespace

// Recurses through lists and maps. Map members are written in index order, pairing key_at and
// value_at by the same i.
void write_widget_value(json::JsonWriter& writer, const WidgetValue& value) {
  if (const std::string* text = value.as_string()) {
    writer.string(*text);
  } else if (const double* number = value.as_number()) {
    writer.number(*number);
  } else if (const bool* flag = value.as_boolean()) {
    writer.boolean(*flag);
  } else if (const auto* color = std::get_if<widgets::traits::ColorText>(&value.value)) {
    writer.string(color->text);
  } else if (const auto* items = std::get_if<widgets::traits::WidgetList>(&value.value)) {
    writer.begin_array();
    for (const WidgetValue& item : *items) write_widget_value(writer, item);
    writer.end_array();
  } else if (const auto* members = std::get_if<widgets::traits::WidgetMap>(&value.value)) {
    writer.begin_object();
    for (std::size_t i = 0; i < members->size(); ++i) {
      writer.key(members->key_at(i));
      write_widget_value(writer, members->value_at(i));
    }
    writer.end_object();
  }
}

namespace {

// The render data map as one object; its members (one per kind) sorted, so
// the text never depends on the hash map's order.
void write_render_data(json::JsonWriter& writer, const widgets::traits::RenderData& data) {
  std::vector<const std::pair<const std::string, nlohmann::json>*> members;
  for (const auto& member : data) members.push_back(&member);
  std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  writer.begin_object();
  for (const auto* member : members) {
    writer.key(member->first);
    writer.value(member->second);
  }
  writer.end_object();
}

// A literal default as Lua writes it: strings quoted, numbers and booleans as they are.
std::string default_literal(const model::SettingReference& reference) {
  // A String default is quoted with double quotes by lua_string_literal, while a number default
  // such as 12.0 is kept as its text.
  if (reference.default_kind == model::DefaultKind::String) {
    return lua::lua_string_literal(reference.default_text, lua::QuoteStyle::Double);
  }
  return std::string(reference.default_text);
}

// Writes one widget object. Members taken from the settings reference (description, category,
// default, documentation) fall back to null or a fixed value when the setting has no path or the
// reference does not know it. value_problem and installed appear only when they apply.
void write_widget(json::JsonWriter& writer, const model::ConfigModel& config, const model::Setting& setting,
                  const Built& built, const InspectOptions& options) {
  const ConfigEntry& entry = built.entry;
  const widgets::traits::WidgetConfig& widget = built.widget->config();
  // The model's editable_value decides editable, and its error text becomes not_editable_reason.
  const auto literal = config.editable_value(entry);

  writer.begin_object();
  writer.key("id");
  writer.string(widget.id);
  writer.key("kind");
  writer.string(ast::kind_name(entry.annotation.ui_type));
  writer.key("key");
  writer.string(widget.key);
  writer.key("setting");
  write_optional(writer, setting.path);
  // What the WezTerm reference says of the setting, when it knows it.
  const model::SettingReference* reference = setting.path ? model::find_setting_reference(*setting.path) : nullptr;
  writer.key("label");
  // A known setting path gives the model's label, for example font_size gives Font size. A key
  // without a path keeps the decorator's label.
  writer.string(setting.path ? model::setting_label(*setting.path) : widget.label);
  writer.key("tooltip");
  write_optional(writer, widget.tooltip);
  writer.key("description");
  write_optional(writer, reference ? std::optional<std::string>(reference->description) : std::nullopt);
  writer.key("category");
  // An empty or missing category falls back to Other.
  writer.string(reference && !reference->category.empty() ? reference->category : std::string_view("Other"));
  writer.key("default");
  // Only a default the reference marks as literal is shown; any other is null.
  write_optional(writer, reference && reference->default_is_literal() ? std::optional<std::string>(default_literal(*reference))
                                                                      : std::nullopt);
  writer.key("documentation");
  write_optional(writer, reference ? std::optional<std::string>(model::documentation_url(*reference)) : std::nullopt);
  writer.key("enabled");
  writer.boolean(widget.enabled);
  writer.key("value");
  write_widget_value(writer, built.file_value ? *built.file_value : built.widget->get_value());
  if (built.file_value) {
    writer.key("value_problem");
    writer.string(built.refusal);
  }
  writer.key("line");
  writer.unsigned_integer(entry.line);
  writer.key("decorator_line");
  writer.unsigned_integer(entry.decorator_line);
  writer.key("occurrences");
  writer.unsigned_integer(setting.occurrences);
  // installed is asked only when a callback is given, the kind is font and the widget's value is a
  // string; otherwise the member is left out.
  if (options.font_installed && ast::kind_name(built.entry.annotation.ui_type) == "font") {
    if (const std::string* family = built.widget->get_value().as_string()) {
      writer.key("installed");
      writer.boolean(options.font_installed(*family));
    }
  }
  writer.key("editable");
  writer.boolean(literal.has_value());
  writer.key("not_editable_reason");
  write_optional(writer, literal ? std::nullopt : std::optional<std::string>(literal.error()));
  writer.key("render_data");
  write_render_data(writer, built.widget->render_data());
  writer.end_object();
}

// Shared by scan problems and widget failures. A null key pointer writes JSON null.
void write_problem(json::JsonWriter& writer, std::size_t line, std::string_view kind, const std::string_view* key,
                   std::string_view decorator, std::string_view message) {
  writer.begin_object();
  writer.key("line");
  writer.unsigned_integer(line);
  writer.key("kind");
  writer.string(kind);
  writer.key("key");
  if (key != nullptr) {
    writer.string(*key);
  } else {
    writer.null();
  }
  writer.key("decorator");
  writer.string(decorator);
  writer.key("message");
  writer.string(message);
  writer.end_object();
}

void write_scan_problem(json::JsonWriter& writer, const model::SiteProblem& problem) {
  std::string message;
  // Other kinds take the fixed text from scan_problem_message. A decorator failure's text comes
  // from checking the decorator again, and is empty if that check succeeds.
  if (problem.kind == ScanProblem::Kind::DecoratorFailed) {
    // The check of the first walk kept no error; the parse gives it again.
    const Result<void> checked = parser::check_decorator_line(problem.decorator);
    message = checked ? std::string() : checked.error().message();
  } else {
    message = parser::scan_problem_message(problem.kind);
  }
  write_problem(writer, problem.line, problem_kind(problem.kind), nullptr, problem.decorator, message);
}

// A "widget_failed" problem; the widget is made again for its error.
void write_failed_widget(json::JsonWriter& writer, const model::ConfigModel& config, const model::Setting& setting) {
  const Result<Built> built = build(config, setting);
  // If building succeeds this time, the message is empty.
  const std::string message = built ? std::string() : built.error().message();
  write_problem(writer, setting.site.line, "widget_failed", &setting.site.key, setting.site.decorator, message);
}

// A finding of WezTerm's rules as a problem.
void write_finding(json::JsonWriter& writer, const model::Finding& finding) {
  writer.begin_object();
  writer.key("line");
  writer.unsigned_integer(finding.line);
  writer.key("kind");
  // Error severity writes wezterm_error, and every other severity writes wezterm_warning. The
  // decorator member is null for every finding.
  writer.string(finding.severity == model::Severity::Error ? "wezterm_error" : "wezterm_warning");
  writer.key("key");
  // An empty setting name is written as null.
  if (finding.setting.empty()) {
    writer.null();
  } else {
    writer.string(finding.setting);
  }
  writer.key("decorator");
  writer.null();
  writer.key("message");
  if (finding.rule == "does_not_compile") {
    // The compiler's own words, after the sentence that says what they mean.
    constexpr std::string_view kLead = "the file does not compile, so WezTerm loads none of it: ";
    std::string_view error = finding.message;
    if (error.starts_with(kLead)) error.remove_prefix(kLead.size());
    writer.string("WezTerm cannot load this file: line " + std::to_string(finding.line) + ": " + std::string(error));
  } else {
    writer.string(finding.message);
  }
  writer.end_object();
}

// Builds the model once, then writes the document through one JsonWriter, handing its buffered
// text to write whenever it reaches kPieceSize and once more at the end. Joining the pieces in
// order gives the whole document. Returns whether the scan failed and how many entries the
// problems array holds.
template <typename Write>
InspectSummary write_document(std::string_view text, const InspectOptions& options, Write&& write) {
  const model::ConfigModel config = model::ConfigModel::build(text, options.config_dir);
  const std::span<const model::Setting> settings = config.settings();
  const std::span<const model::SiteProblem> problems = config.problems();
  json::JsonWriter writer;
  writer.begin_object();
  writer.key("file");
  writer.string(options.file);
  if (options.version) {
    writer.key("version");
    writer.string(*options.version);
  }
  writer.key("error");
  write_optional(writer, config.error());

  writer.key("widgets");
  writer.begin_array();
  std::vector<std::size_t> failed;  // settings whose widget could not be made
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const Result<Built> built = build(config, settings[i]);
    if (!built) {
      failed.push_back(i);
      // A refused value keeps its widget, so the value can be put right.
      if (const Result<Built> stand_in = build_stand_in(config, settings[i])) {
        write_widget(writer, config, settings[i], *stand_in, options);
      }
      // Checking after every setting keeps each piece at most one widget's text past kPieceSize.
      if (writer.str().size() >= kPieceSize) writer.drain(write);
      continue;
    }
    write_widget(writer, config, settings[i], *built, options);
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  }
  writer.end_array();

  // The scan's problems and the failed widgets in one line order; on equal
  // lines the scan's come first, and failed widgets keep the widgets' order.
  std::ranges::stable_sort(failed, {}, [&](std::size_t i) { return settings[i].site.line; });
  writer.key("problems");
  writer.begin_array();
  auto scan = problems.begin();
  auto widget = failed.begin();
  // Merges two line-ordered sequences, so config.problems() must already be in line order for the
  // result to be. For example, scan problems at 7 and 14 with failures at 6 and 13 give 6, 7, 13,
  // 14.
  while (scan != problems.end() || widget != failed.end()) {
    if (widget == failed.end() || (scan != problems.end() && scan->line <= settings[*widget].site.line)) {
      write_scan_problem(writer, *scan++);
    } else {
      write_failed_widget(writer, config, settings[*widget++]);
    }
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  }
  // Findings come from check_config only when the text is at most MAX_CHECKED_BYTES. Longer texts
  // get none and add nothing to problem_count.
  const std::vector<model::Finding> findings =
      text.size() <= MAX_CHECKED_BYTES ? model::check_config(text, {.config_dir = options.config_dir})
                                       : std::vector<model::Finding>();
  // Findings follow all scan problems and failures in the order check_config returns them, without
  // being merged by line.
  for (const model::Finding& finding : findings) write_finding(writer, finding);
  writer.end_array();
  writer.end_object();
  // This last drain hands over whatever remains, closing brackets included, even when it is below
  // kPieceSize.
  writer.drain(write);
  return InspectSummary{.scan_failed = config.error().has_value(),
                        .problem_count = problems.size() + failed.size() + findings.size()};
}

}  // namespace

std::string inspect_document(std::string_view text, const InspectOptions& options) {
  return inspect_report(text, options).document;
}

InspectReport inspect_report(std::string_view text, const InspectOptions& options) {
  InspectReport report;
  const InspectSummary summary =
      write_document(text, options, [&](std::string_view piece) { report.document += piece; });
  report.scan_failed = summary.scan_failed;
  report.problem_count = summary.problem_count;
  return report;
}

InspectSummary write_inspect_document(std::string_view text, const InspectOptions& options,
                                      const std::function<void(std::string_view)>& write) {
  return write_document(text, options, write);
}

bool has_findings(std::string_view text) {
  const model::ConfigModel config = model::ConfigModel::build(text);
  if (config.error() || !config.problems().empty()) return true;
  return std::ranges::any_of(config.settings(), [&](const model::Setting& setting) { return !config.widget(setting); });
}

// Every raw byte, line endings included, feeds the 64-bit FNV-1a hash.
std::string content_version(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a 64 offset basis
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // FNV-1a 64 prime
  }
  std::string digits(16, '0');
  // Each step writes the low four bits into the next place from the right and then shifts. All 16
  // places are filled, so leading zeros stay, as in 00f5898e9456454c.
  for (std::size_t i = digits.size(); i-- > 0; hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xf];
  return digits;
}

}  // namespace dialsmith_core::inspect
