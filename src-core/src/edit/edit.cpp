/*
 * Turns requests to change annotated settings into text edits of a Lua config. plan_one resolves
 * one request against a ConfigModel: it finds the setting and its editable literal, reads the
 * current value, converts the requested one to the same kind, lets the setting's widget validate
 * and hold it, and writes the held value back as a literal with its offset and length.
 * plan_splices runs every request against one model built from the text, stops at the first error
 * and keeps the last request for each literal. apply_splices rebuilds the text from the sorted
 * splices, and plan_edits does both.
 */
#include "dialsmith_core/edit/edit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/check.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::edit {

namespace {

using lua::Literal;
using lua::LiteralKind;
using lua::lua_number_literal;
using lua::lua_string_literal;
using lua::QuoteStyle;
using lua::read_literal;
using parser::ConfigEntry;
using parser::DecoratorSite;
using parser::ScanProblem;
using widgets::traits::Widget;
using widgets::traits::WidgetValue;
using WidgetFactory = widgets::factory::WidgetFactory;

// How many distinct keys unknown_key_message names before it only counts the rest.
constexpr std::size_t KEYS_NAMED = 10;

std::unexpected<EditError> edit_error(EditError::Kind kind, std::string message, std::string key = {},
                                      std::size_t line = 0) {
  return std::unexpected(EditError{kind, std::move(message), std::move(key), line});
}

// The sentence a widget refused with: an InvalidParameter error's own message
// ("value 100 is outside range [8, 32]"), the full text of any other error.
std::string refusal_text(const DialsmithError& error) {
  return error.kind() == DialsmithError::Kind::InvalidParameter ? error.detail() : error.message();
}

// Names the settings of the text: its first keys (each once, in the order
// they first appear) and how many more there are.
std::string unknown_key_message(const model::ConfigModel& config, std::string_view key) {
  // seen holds every distinct key, even past the first KEYS_NAMED, so the remainder can be
  // counted: with 13 distinct keys the message names 10 and adds "and 3 more".
  std::vector<std::string_view> keys;  // the first KEYS_NAMED
  std::unordered_set<std::string_view> seen;
  for (const model::Setting& setting : config.settings()) {
    if (seen.contains(setting.site.key)) continue;
    seen.insert(setting.site.key);
    if (keys.size() < KEYS_NAMED) keys.push_back(setting.site.key);
  }
  std::string message = "no setting '" + std::string(key) + "' in this file";
  if (keys.empty()) return message + ": it has no annotated settings between the tuner markers";
  message += "; its settings are: ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) message += ", ";
    message += keys[i];
  }
  if (seen.size() > KEYS_NAMED) {
    message += " and " + std::to_string(seen.size() - KEYS_NAMED) + " more (dialsmith parse FILE lists them all)";
  }
  return message;
}

enum class ValueKind { Number, String, Color, Boolean, Other };

// The first matching check wins; a value that is none of the four, such as a list or a table, is
// Other.
ValueKind kind_of(const WidgetValue& value) {
  if (value.is_number()) return ValueKind::Number;
  if (value.is_string()) return ValueKind::String;
  if (value.is_color()) return ValueKind::Color;
  if (value.is_boolean()) return ValueKind::Boolean;
  return ValueKind::Other;
}

// The kind the annotation's "type" gives a value, for an entry whose value
// text does not convert.
ValueKind kind_for_type(const ast::Annotation& annotation) {
  const std::string type = WidgetFactory::value_type(annotation);
  // Any other type, a colour one included, reads as a string.
  if (type == "int" || type == "integer" || type == "float" || type == "number") return ValueKind::Number;
  if (type == "bool" || type == "boolean") return ValueKind::Boolean;
  return ValueKind::String;
}

// The request's value for a widget whose values are of `kind`.
EditResult<WidgetValue> requested_value(const ChangeRequest& request, ValueKind kind, const ConfigEntry& entry) {
  // A value already given as a WidgetValue is used as it is, whatever the setting's kind; only
  // text is converted.
  if (const auto* given = std::get_if<WidgetValue>(&request.value)) return *given;
  const std::string& text = std::get<std::string>(request.value);
  switch (kind) {
    case ValueKind::Number: {
      // White space is trimmed for numbers and booleans only; string and colour text is kept
      // exactly as given.
      const std::string_view trimmed = text::trim(text);
      if (std::optional<double> number = text::parse_decimal_f64(trimmed)) return WidgetValue::number(*number);
      return edit_error(EditError::Kind::Refused, "'" + text + "' is not a number", request.key, entry.line);
    }
    case ValueKind::Boolean: {
      // Only Lua's own words: "yes", "1" or "True" would be guesses.
      const std::string_view word = text::trim(text);
      if (word == "true" || word == "false") return WidgetValue::boolean(word == "true");
      return edit_error(EditError::Kind::Refused,
                        "'" + text + "' is not a boolean: the accepted words are true and false", request.key,
                        entry.line);
    }
    case ValueKind::String: return WidgetValue::string(text);
    case ValueKind::Color: return WidgetValue::color(text);
    case ValueKind::Other: break;
  }
  return edit_error(EditError::Kind::NotEditable, "the setting holds a list or a table, not one value", request.key,
                    entry.line);
}

// Decimals in the plain text of a finite number (0.05 -> 2).
int decimals_of(double value) {
  // Text without a point has no decimals; for 0.125 the point is at index 1 of 5 characters, so 5
  // - 1 - 1 = 3.
  const std::string text = text::plain_number(value);
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The decimals of a slider's grid: none for a whole-number slider, otherwise
// as many as its min, step and max have. nullopt for other kinds.
std::optional<int> grid_decimals(const Widget& widget) {
  const widgets::traits::RenderData data = widget.render_data();
  const auto slider = data.find("slider");
  if (slider == data.end() || !slider->second.is_object()) return std::nullopt;
  const nlohmann::json& record = slider->second;
  // An integer slider writes whole numbers whatever its bounds.
  if (record.value("is_integer", false)) return 0;
  // The most decimals of any finite numeric bound wins: min 0, step 0.25, max 1 give 2; a missing
  // or non-number field adds nothing.
  int decimals = 0;
  for (const char* name : {"min", "step", "max"}) {
    const auto field = record.find(name);
    if (field != record.end() && field->is_number()) {
      const double bound = field->get<double>();
      if (std::isfinite(bound)) decimals = std::max(decimals, decimals_of(bound));
    }
  }
  return decimals;
}

// The widget of an entry: from the value in the file, or, when that value is
// one the widget refuses (a broken file being repaired), from the requested one.
Result<widgets::registry::WidgetBox> build_widget(const std::string& id, const ConfigEntry& entry,
                                                  const Result<WidgetValue>& current, const WidgetValue& requested) {
  auto& registry = widgets::registry::GLOBAL_REGISTRY();
  // The file's value is tried first; when it did not parse or the widget refuses it, the requested
  // value builds the widget, and that build's error is the one reported.
  if (current) {
    Result<widgets::registry::WidgetBox> widget = registry.create_widget(id, entry.key, entry.annotation, *current);
    if (widget) return widget;
  }
  return registry.create_widget(id, entry.key, entry.annotation, requested);
}

// One request's outcome: the change to report, plus where its literal lies in the text. The offset
// also identifies the entry, so plan_splices uses it to find an earlier request for the same
// literal.
struct Planned {
  PlannedChange change;
  std::size_t offset = 0;  // of the literal in the text; an entry's own
  std::size_t length = 0;
};

EditResult<Planned> plan_one(const model::ConfigModel& config, const ChangeRequest& request) {
  const std::string_view text = config.text();
  // find either fails with its own error or succeeds with a null pointer when the key is absent;
  // only the null case gets the message listing the file's keys.
  const Result<const model::Setting*> found = config.find(request.key);
  if (!found) return edit_error(EditError::Kind::UnknownKey, found.error().text(), request.key);
  if (*found == nullptr) return edit_error(EditError::Kind::UnknownKey, unknown_key_message(config, request.key), request.key);
  const model::Setting& setting = **found;
  // The site's decorator was checked, so its entry is made.
  Result<ConfigEntry> made = config.entry(setting);
  if (!made) return edit_error(EditError::Kind::Scan, made.error().message(), request.key, setting.site.line);
  const ConfigEntry& entry = *made;

  const std::expected<model::EditableValue, std::string> editable = config.editable_value(entry);
  if (!editable) return edit_error(EditError::Kind::NotEditable, editable.error(), request.key, entry.line);
  const Literal* literal = &editable->literal;

  // A font call's family is the value; any other literal is read as the decorator's type says.
  const bool inside_call = editable->offset != entry.value_offset;
  const Result<WidgetValue> current = inside_call ? Result<WidgetValue>(WidgetValue::string(literal->value))
                                                  : WidgetFactory::parse_config_value(entry.value, entry.annotation);
  // When the current value does not parse, the kind comes from the annotation's type, so the
  // request can still be converted.
  const ValueKind kind = current ? kind_of(*current) : kind_for_type(entry.annotation);
  EditResult<WidgetValue> requested = requested_value(request, kind, entry);
  if (!requested) return std::unexpected(std::move(requested).error());

  Result<widgets::registry::WidgetBox> widget = build_widget(setting.id, entry, current, *requested);
  if (!widget) return edit_error(EditError::Kind::Refused, refusal_text(widget.error()), request.key, entry.line);
  // The model prepares the widget before its enabled flag is read and before the value is
  // validated.
  config.prepare(**widget);
  if (!(*widget)->config().enabled) {
    return edit_error(EditError::Kind::Refused,
                      "the setting is disabled: its decorator says enabled=false (line " +
                          std::to_string(entry.decorator_line) + ")",
                      request.key, entry.line);
  }
  if (Result<void> valid = (*widget)->validate_value(*requested); !valid) {
    return edit_error(EditError::Kind::Refused, refusal_text(valid.error()), request.key, entry.line);
  }
  if (Result<void> taken = (*widget)->set_value(*requested); !taken) {
    return edit_error(EditError::Kind::Refused, refusal_text(taken.error()), request.key, entry.line);
  }

  // The widget's held value, not the request, is what gets written; any difference from the
  // request is reported through adjusted.
  const WidgetValue& held = (*widget)->get_value();
  // A string literal keeps its quote style; any other literal becomes double-quoted if a string is
  // written.
  const QuoteStyle quote = literal->kind == LiteralKind::String ? literal->quote : QuoteStyle::Double;
  std::string new_literal;
  WidgetValue written = held;
  switch (kind_of(held)) {
    case ValueKind::Number: {
      // The slider's grid decimals are passed, nullopt for other widgets; an empty result is
      // reported as a value that is not finite.
      std::optional<std::string> number = lua_number_literal(*held.as_number(), grid_decimals(**widget));
      if (!number) {
        return edit_error(EditError::Kind::Refused,
                          "the value " + text::plain_number(*held.as_number()) + " is not a finite number",
                          request.key, entry.line);
      }
      new_literal = std::move(*number);
      // written is the number the new literal reads back as, so rounding to the grid shows as
      // adjusted; if it does not parse, the held number stands.
      written = WidgetValue::number(text::parse_decimal_f64(new_literal).value_or(*held.as_number()));
      break;
    }
    case ValueKind::String: new_literal = lua_string_literal(*held.as_string(), quote); break;
    case ValueKind::Color: new_literal = lua_string_literal(std::get<3>(held.value).text, quote); break;
    case ValueKind::Boolean: new_literal = *held.as_boolean() ? "true" : "false"; break;
    case ValueKind::Other:
      return edit_error(EditError::Kind::NotEditable, "the widget holds a list or a table, not one value",
                        request.key, entry.line);
  }

  // What WezTerm itself would refuse in the setting (a size without its
  // unit, an enum word it does not know, a number past its hard limits) is
  // refused here, whatever the decorator allows; a font call's family is
  // judged by the font widget alone.
  if (setting.path && !inside_call) {
    // refused_value judges the new literal text against the setting's path; an empty result lets
    // it through.
    if (std::optional<std::string> refused = model::refused_value(*setting.path, new_literal)) {
      return edit_error(EditError::Kind::Refused, "WezTerm would refuse it: " + *refused, request.key, entry.line);
    }
  }

  // The old literal is the exact text the splice will cover, so unchanged compares spelling, not
  // value.
  const std::string old_literal(text.substr(editable->offset, literal->length));
  Planned planned;
  planned.offset = editable->offset;
  planned.length = literal->length;
  planned.change.key = entry.key;
  planned.change.id = (*widget)->config().id;
  planned.change.line = entry.line;
  planned.change.unchanged = new_literal == old_literal;
  planned.change.old_literal = old_literal;
  planned.change.new_literal = std::move(new_literal);
  // adjusted is true when the written value differs from the requested one.
  planned.change.adjusted = !(written == *requested);
  planned.change.value = std::move(written);
  planned.change.occurrences = setting.occurrences;
  return planned;
}

}  // namespace

EditResult<SplicePlan> plan_splices(std::string_view text, std::span<const ChangeRequest> requests,
                                    const EditOptions& options) {
  // One model serves every request, so each offset refers to the original text, never to the
  // result of an earlier request.
  const model::ConfigModel config = model::ConfigModel::build(text, options.config_dir);
  if (config.error()) return edit_error(EditError::Kind::Scan, *config.error());

  std::vector<Planned> planned;
  // The first failing request ends the whole plan; no change from earlier requests is kept.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EditResult<Planned> one = plan_one(config, requests[i]);
    if (!one) return std::unexpected(std::move(one).error());
    // A later request for the same entry replaces the earlier one.
    std::erase_if(planned, [&](const Planned& earlier) { return earlier.offset == one->offset; });
    planned.push_back(std::move(*one));
  }

  SplicePlan plan;
  for (const Planned& p : planned) {
    // An unchanged literal gives no splice, but its change is still reported.
    if (!p.change.unchanged) plan.splices.push_back(Splice{p.offset, p.length, p.change.new_literal});
  }
  // Offsets are unique after the removal of earlier requests, so this order is fully determined.
  std::ranges::sort(plan.splices, {}, &Splice::offset);
  plan.changes.reserve(planned.size());
  for (Planned& p : planned) plan.changes.push_back(std::move(p.change));
  return plan;
}

// Expects splices sorted by offset, not overlapping and inside the text. The pieces alternate
// between untouched text and new literals, with empty pieces left out; they are views into text
// and into each splice's literal, which must outlive them.
std::vector<std::string_view> spliced_pieces(std::string_view text, std::span<const Splice> splices) {
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * splices.size() + 1);
  auto add = [&](std::string_view piece) {
    if (!piece.empty()) pieces.push_back(piece);
  };
  std::size_t at = 0;
  for (const Splice& splice : splices) {
    add(text.substr(at, splice.offset - at));
    add(splice.literal);
    at = splice.offset + splice.length;
  }
  add(text.substr(at));
  return pieces;
}

std::string apply_splices(std::string_view text, std::span<const Splice> splices) {
  std::string joined;
  std::size_t size = text.size();
  // The exact final size: each splice removes length characters and adds its literal.
  for (const Splice& splice : splices) size = size - splice.length + splice.literal.size();
  joined.reserve(size);
  for (std::string_view piece : spliced_pieces(text, splices)) joined += piece;
  return joined;
}

EditResult<EditPlan> plan_edits(std::string_view text, std::span<const ChangeRequest> requests,
                                const EditOptions& options) {
  EditResult<SplicePlan> spliced = plan_splices(text, requests, options);
  if (!spliced) return std::unexpected(std::move(spliced).error());
  // The new text is the original with every splice applied; changes keep the order plan_splices
  // gave them.
  return EditPlan{.new_text = apply_splices(text, spliced->splices), .changes = std::move(spliced->changes)};
}

}  // namespace dialsmith_core::edit
