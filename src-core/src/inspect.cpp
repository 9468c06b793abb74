// The inspect document (layout in inspect.h). One silent scan, one widget per
// id made from the last entry with that id, then the document streamed
// through our JSON writer.
#include "dialsmith_core/inspect.h"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/json/writer.h"
#include "dialsmith_core/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::inspect {
namespace {

using parser::ConfigEntry;
using parser::ScanProblem;
using widgets::traits::WidgetValue;

// There is one record per generated id, in the order ids first appear. The id pass of inspect_text
// fills entry and occurrences, and the make pass that follows fills widget.
struct WidgetRecord {
  const ConfigEntry* entry = nullptr;  // the last entry with this id
  std::size_t occurrences = 0;
  widgets::registry::WidgetBox widget;  // null when it could not be made
};

// One row of the problems array. Scan problems leave key empty, and widget failures carry the
// entry's key.
struct Problem {
  std::size_t line = 0;
  std::string_view kind;
  std::optional<std::string> key;
  std::string decorator;
  std::string message;
};

// The result of inspect_text. When error is set, the scan failed and both lists stay empty;
// otherwise widgets end up holding only records whose widget was made.
struct Inspection {
  std::optional<std::string> error;
  parser::ScanResult scan;  // the entries the widget records point into
  std::vector<WidgetRecord> widgets;
  std::vector<Problem> problems;
};

// Maps each scan problem kind to its document string. A value outside the four cases falls through
// to "unknown".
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

// Scans once, then copies each scan problem, groups entries by widget id, makes one widget per id
// and records each failure as widget_failed. The records' entry pointers point into
// result.scan.entries, so that vector must not change after grouping.
Inspection inspect_text(std::string_view text) {
  Inspection result;
  auto scanned = parser::scan_annotations(text);
  // A failed scan returns only its message, keeping no entries or problems.
  if (!scanned) {
    result.error = scanned.error().message();
    return result;
  }
  result.scan = std::move(*scanned);

  for (const ScanProblem& problem : result.scan.problems) {
    result.problems.push_back(Problem{.line = problem.line,
                                      .kind = problem_kind(problem.kind),
                                      .key = std::nullopt,
                                      .decorator = problem.decorator,
                                      .message = problem.message});
  }

  // Ids in the order they first appear; each keeps the last entry that has it.
  std::unordered_map<std::string, std::size_t> index;
  for (const ConfigEntry& entry : result.scan.entries) {
    std::string id = widgets::factory::WidgetFactory::generate_widget_id(entry.key);
    // try_emplace adds an id once, mapped to the next slot. Later entries with the same id
    // overwrite entry, so the last assignment wins while the record keeps its first position.
    auto [at, added] = index.try_emplace(std::move(id), result.widgets.size());
    if (added) result.widgets.emplace_back();
    WidgetRecord& record = result.widgets[at->second];
    record.entry = &entry;
    ++record.occurrences;
  }

  for (WidgetRecord& record : result.widgets) {
    auto made = widgets::factory::WidgetFactory::create_from_entry(*record.entry);
    if (made) {
      record.widget = std::move(*made);
      continue;
    }
    // The failure is reported at the line of the last entry, the one the widget would have been
    // made from.
    result.problems.push_back(Problem{.line = record.entry->line,
                                      .kind = "widget_failed",
                                      .key = record.entry->key,
                                      .decorator = record.entry->decorator,
                                      .message = made.error().message()});
  }
  // Records without a widget are dropped, so an id whose last entry fails has no widget even if an
  // earlier entry of it could be made.
  std::erase_if(result.widgets, [](const WidgetRecord& record) { return record.widget == nullptr; });
  // The sort is stable and scan problems were pushed first, so on equal lines they come before
  // widget failures. Widget failures keep the first-appearance order of their ids.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return result;
}

// Writes the string or JSON null, so an absent tooltip, reason or error appears as null instead of
// being left out.
void write_optional(json::JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

}  // namespace

// Writes a value by its alternative. A string, number or boolean is written directly and a colour
// as its text. A list becomes an array, and a map becomes an object in index order, recursing for
// nested values.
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
  // Pointers to the map's pairs are sorted by key, so the JSON values are not copied. For example,
  // keys b then a are written a then b.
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

void write_widget(json::JsonWriter& writer, std::string_view text, const WidgetRecord& record) {
  const ConfigEntry& entry = *record.entry;
  const widgets::traits::WidgetConfig& config = record.widget->config();
  // The literal is looked up from the value and its end offset, value_offset plus value_length.
  // Success sets editable, and the error text becomes not_editable_reason.
  const auto literal = edit::editable_literal(text, entry.value, entry.value_offset + entry.value_length);

  writer.begin_object();
  writer.key("id");
  writer.string(config.id);
  writer.key("kind");
  writer.string(ast::kind_name(entry.annotation.ui_type));
  writer.key("key");
  writer.string(config.key);
  writer.key("label");
  writer.string(config.label);
  writer.key("tooltip");
  write_optional(writer, config.tooltip);
  writer.key("enabled");
  writer.boolean(config.enabled);
  writer.key("value");
  write_widget_value(writer, record.widget->get_value());
  writer.key("line");
  writer.unsigned_integer(entry.line);
  writer.key("decorator_line");
  writer.unsigned_integer(entry.decorator_line);
  writer.key("occurrences");
  writer.unsigned_integer(record.occurrences);
  writer.key("editable");
  writer.boolean(literal.has_value());
  writer.key("not_editable_reason");
  write_optional(writer, literal ? std::nullopt : std::optional<std::string>(literal.error()));
  writer.key("render_data");
  write_render_data(writer, record.widget->render_data());
  writer.end_object();
}

void write_problem(json::JsonWriter& writer, const Problem& problem) {
  writer.begin_object();
  writer.key("line");
  writer.unsigned_integer(problem.line);
  writer.key("kind");
  writer.string(problem.kind);
  writer.key("key");
  write_optional(writer, problem.key);
  writer.key("decorator");
  writer.string(problem.decorator);
  writer.key("message");
  writer.string(problem.message);
  writer.end_object();
}

}  // namespace

std::string inspect_document(std::string_view text, const InspectOptions& options) {
  return inspect_report(text, options).document;
}

// Writes file, the optional version, error, widgets and problems in a fixed order. version is left
// out entirely when options.version is empty.
InspectReport inspect_report(std::string_view text, const InspectOptions& options) {
  const Inspection inspection = inspect_text(text);
  json::JsonWriter writer;
  writer.begin_object();
  writer.key("file");
  writer.string(options.file);
  if (options.version) {
    writer.key("version");
    writer.string(*options.version);
  }
  writer.key("error");
  write_optional(writer, inspection.error);
  writer.key("widgets");
  writer.begin_array();
  for (const WidgetRecord& record : inspection.widgets) write_widget(writer, text, record);
  writer.end_array();
  writer.key("problems");
  writer.begin_array();
  for (const Problem& problem : inspection.problems) write_problem(writer, problem);
  writer.end_array();
  writer.end_object();
  // problem_count includes scan problems and widget failures alike. It is zero whenever the scan
  // failed, since inspect_text returns early then.
  return InspectReport{.document = writer.take(),
                       .scan_failed = inspection.error.has_value(),
                       .problem_count = inspection.problems.size()};
}

// True when the scan failed or any problem was found, widget failures included. A repeated id
// alone adds nothing.
bool has_findings(std::string_view text) {
  const Inspection inspection = inspect_text(text);
  return inspection.error.has_value() || !inspection.problems.empty();
}

// Hashes the text byte by byte with 64-bit FNV-1a and returns 16 lowercase hex digits. The empty
// text returns the offset basis itself.
std::string content_version(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a 64 offset basis
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // FNV-1a 64 prime
  }
  std::string digits(16, '0');
  // Fills the digits from the right, taking the low four bits and then shifting by four. All 16
  // places are written, so a hash of 0xf gives fifteen zeros followed by f.
  for (std::size_t i = digits.size(); i-- > 0; hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xf];
  return digits;
}

}  // namespace dialsmith_core::inspect
