// The inspect document (layout in inspect.h), made in two walks over the
// text. The first keeps, per widget id, only views of the last entry's site
// and the count of its entries, plus the scan's problems; the second makes one
// widget at a time, writes it and drops it, passing the document on in pieces.
// So memory stays about that of the text, whatever the document's size.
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
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::inspect {
namespace {

using parser::ConfigEntry;
using parser::DecoratorSite;
using parser::ScanProblem;
using widgets::factory::WidgetFactory;
using widgets::traits::WidgetValue;

// Pieces of about this size go to the sink.
constexpr std::size_t kPieceSize = 64 * 1024;

// One widget id: the site of the last entry with it (its decorator parses)
// and how many entries have it.
struct Slot {
  DecoratorSite site;
  std::size_t occurrences = 0;
};

// A decorator that gave no entry, as views into the text.
struct SiteProblem {
  ScanProblem::Kind kind;
  std::size_t line = 0;
  std::string_view decorator;
};

struct Survey {
  std::optional<std::string> error;
  std::vector<Slot> widgets;          // ids in the order they first appear
  std::vector<SiteProblem> problems;  // in line order
};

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

// The first walk: decorators are only checked, and ids are indexed by their
// hash, so nothing but views and counts is kept per widget.
Survey survey_text(std::string_view text) {
  Survey result;
  // Slots by the hash of their id; two ids that share a hash are told apart
  // by the ids themselves.
  std::unordered_multimap<std::size_t, std::size_t> index;
  const std::hash<std::string_view> hash;
  auto walked = parser::for_each_site(
      text,
      [&](const DecoratorSite& site) {
        if (!parser::decorator_line_parses(site.decorator)) {
          result.problems.push_back(SiteProblem{ScanProblem::Kind::DecoratorFailed, site.decorator_line,
                                                site.decorator});
          return;
        }
        const std::string id = WidgetFactory::generate_widget_id(site.key);
        const std::size_t id_hash = hash(id);
        for (auto [at, end] = index.equal_range(id_hash); at != end; ++at) {
          Slot& slot = result.widgets[at->second];
          if (slot.site.key == site.key || WidgetFactory::generate_widget_id(slot.site.key) == id) {
            slot.site = site;
            ++slot.occurrences;
            return;
          }
        }
        index.emplace(id_hash, result.widgets.size());
        result.widgets.push_back(Slot{.site = site, .occurrences = 1});
      },
      [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator) {
        result.problems.push_back(SiteProblem{kind, line, decorator});
      });
  if (!walked) result.error = walked.error().message();
  return result;
}

// A slot's widget, with the entry it was made from.
struct Built {
  ConfigEntry entry;
  widgets::registry::WidgetBox widget;
};

Result<Built> build(std::string_view text, const Slot& slot) {
  Result<ConfigEntry> entry = parser::entry_of_site(text, slot.site);
  if (!entry) return fail(std::move(entry.error()));
  Result<widgets::registry::WidgetBox> made = WidgetFactory::create_from_entry(*entry);
  if (!made) return fail(std::move(made.error()));
  return Built{.entry = std::move(*entry), .widget = std::move(*made)};
}

void write_optional(json::JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

}  // namespace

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

void write_widget(json::JsonWriter& writer, std::string_view text, const Built& built, std::size_t occurrences) {
  const ConfigEntry& entry = built.entry;
  const widgets::traits::WidgetConfig& config = built.widget->config();
  const auto literal = lua::editable_literal(text, entry.value, entry.value_offset + entry.value_length);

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
  write_widget_value(writer, built.widget->get_value());
  writer.key("line");
  writer.unsigned_integer(entry.line);
  writer.key("decorator_line");
  writer.unsigned_integer(entry.decorator_line);
  writer.key("occurrences");
  writer.unsigned_integer(occurrences);
  writer.key("editable");
  writer.boolean(literal.has_value());
  writer.key("not_editable_reason");
  write_optional(writer, literal ? std::nullopt : std::optional<std::string>(literal.error()));
  writer.key("render_data");
  write_render_data(writer, built.widget->render_data());
  writer.end_object();
}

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

void write_scan_problem(json::JsonWriter& writer, const SiteProblem& problem) {
  std::string message;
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
void write_failed_widget(json::JsonWriter& writer, std::string_view text, const Slot& slot) {
  const Result<Built> built = build(text, slot);
  const std::string message = built ? std::string() : built.error().message();
  write_problem(writer, slot.site.line, "widget_failed", &slot.site.key, slot.site.decorator, message);
}

template <typename Write>
InspectSummary write_document(std::string_view text, const InspectOptions& options, Write&& write) {
  const Survey survey = survey_text(text);
  json::JsonWriter writer;
  writer.begin_object();
  writer.key("file");
  writer.string(options.file);
  if (options.version) {
    writer.key("version");
    writer.string(*options.version);
  }
  writer.key("error");
  write_optional(writer, survey.error);

  writer.key("widgets");
  writer.begin_array();
  std::vector<std::size_t> failed;  // slots whose widget could not be made
  for (std::size_t i = 0; i < survey.widgets.size(); ++i) {
    const Slot& slot = survey.widgets[i];
    const Result<Built> built = build(text, slot);
    if (!built) {
      failed.push_back(i);
      continue;
    }
    write_widget(writer, text, *built, slot.occurrences);
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  }
  writer.end_array();

  // The scan's problems and the failed widgets in one line order; on equal
  // lines the scan's come first, and failed widgets keep the widgets' order.
  std::ranges::stable_sort(failed, {}, [&](std::size_t i) { return survey.widgets[i].site.line; });
  writer.key("problems");
  writer.begin_array();
  auto scan = survey.problems.begin();
  auto widget = failed.begin();
  while (scan != survey.problems.end() || widget != failed.end()) {
    if (widget == failed.end() ||
        (scan != survey.problems.end() && scan->line <= survey.widgets[*widget].site.line)) {
      write_scan_problem(writer, *scan++);
    } else {
      write_failed_widget(writer, text, survey.widgets[*widget++]);
    }
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  }
  writer.end_array();
  writer.end_object();
  writer.drain(write);
  return InspectSummary{.scan_failed = survey.error.has_value(),
                        .problem_count = survey.problems.size() + failed.size()};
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
  const Survey survey = survey_text(text);
  if (survey.error || !survey.problems.empty()) return true;
  return std::ranges::any_of(survey.widgets, [&](const Slot& slot) { return !build(text, slot); });
}

std::string content_version(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a 64 offset basis
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // FNV-1a 64 prime
  }
  std::string digits(16, '0');
  for (std::size_t i = digits.size(); i-- > 0; hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xf];
  return digits;
}

}  // namespace dialsmith_core::inspect
