// Catalogue records: constructors and the JSON form of a WidgetMetadata.
//
// The JSON form is streamed member by member in field declaration order, so
// the keys come out unsorted; every field is always written (an absent default
// as null, empty lists as []).
#include "dialsmith_core/widgets/metadata.h"

#include <iterator>
#include <type_traits>
#include <utility>

#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::widgets::metadata {

// Maps the active alternative's index to its name. The static_assert checks only the count, so
// kNames must also follow the order in which the alternatives are declared in rule.
std::string_view WidgetConstraint::kind_name() const {
  static constexpr std::string_view kNames[] = {"Min",       "Max",     "Step",    "MinLength",
                                                "MaxLength", "Pattern", "Options", "Required"};
  static_assert(std::size(kNames) == std::variant_size_v<decltype(rule)>);
  return kNames[rule.index()];
}

// Appends only the limits given, always in min, max, step order; for example, min 0 and step 1
// with no max gives [Min 0, Step 1].
WidgetProperty WidgetProperty::number(std::string name, std::string description, std::optional<double> min,
                                      std::optional<double> max, std::optional<double> step) {
  WidgetProperty property{std::move(name), std::move(description), "number", std::nullopt, false, {}};
  if (min) property.constraints.push_back({WidgetConstraint::Min{*min}});
  if (max) property.constraints.push_back({WidgetConstraint::Max{*max}});
  if (step) property.constraints.push_back({WidgetConstraint::Step{*step}});
  return property;
}

// data_type is "string", with a MaxLength constraint only when a length is given.
WidgetProperty WidgetProperty::string(std::string name, std::string description,
                                      std::optional<std::size_t> max_length) {
  WidgetProperty property{std::move(name), std::move(description), "string", std::nullopt, false, {}};
  if (max_length) property.constraints.push_back({WidgetConstraint::MaxLength{*max_length}});
  return property;
}

WidgetProperty WidgetProperty::boolean(std::string name, std::string description) {
  return WidgetProperty{std::move(name), std::move(description), "boolean", std::nullopt, false, {}};
}

// Adds a single Options constraint holding a copy of values, even when values is empty.
WidgetProperty WidgetProperty::options(std::string name, std::string description,
                                       const std::vector<std::string>& values) {
  WidgetProperty property{std::move(name), std::move(description), "string", std::nullopt, false, {}};
  property.constraints.push_back({WidgetConstraint::Options{values}});
  return property;
}

// New records start with no properties, examples or notes, version "1.0.0" and core set to true.
WidgetMetadata WidgetMetadata::new_(std::string widget_type, std::string name, std::string description,
                                    std::string category) {
  return WidgetMetadata{std::move(widget_type), std::move(name), std::move(description), std::move(category),
                        {},  {},  "1.0.0", true, {}};
}

namespace {

// Key then value; the writer pairs them in the order they are called.
void string_member(json::JsonWriter& writer, std::string_view key, std::string_view text) {
  writer.key(key);
  writer.string(text);
}

// Writes the key and a JSON array with one write_item call per element, so an empty vector gives
// [].
template <typename Item, typename WriteItem>
void array_member(json::JsonWriter& writer, std::string_view key, const std::vector<Item>& items,
                  WriteItem write_item) {
  writer.key(key);
  writer.begin_array();
  for (const Item& item : items) write_item(writer, item);
  writer.end_array();
}

// The type name comes first, then the member for that rule; for example, Min with value 0.5 writes
// {"type": "Min", "value": 0.5}, and Options writes its values as a string array.
void write_constraint(json::JsonWriter& writer, const WidgetConstraint& constraint) {
  writer.begin_object();
  string_member(writer, "type", constraint.kind_name());
  std::visit(
      [&writer](const auto& rule) {
        using Rule = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<Rule, WidgetConstraint::Min> || std::is_same_v<Rule, WidgetConstraint::Max> ||
                      std::is_same_v<Rule, WidgetConstraint::Step>) {
          writer.key("value");
          writer.number(rule.value);
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::MinLength> ||
                             std::is_same_v<Rule, WidgetConstraint::MaxLength>) {
          writer.key("length");
          writer.unsigned_integer(rule.length);
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Pattern>) {
          string_member(writer, "regex", rule.regex);
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Options>) {
          array_member(writer, "values", rule.values, [](json::JsonWriter& w, const std::string& value) {
            w.string(value);
          });
        }
        // Required has no member besides its type.
      },
      constraint.rule);
  writer.end_object();
}

// Every member is written even when empty: an absent default as null and no constraints as [].
void write_property(json::JsonWriter& writer, const WidgetProperty& property) {
  writer.begin_object();
  string_member(writer, "name", property.name);
  string_member(writer, "description", property.description);
  string_member(writer, "data_type", property.data_type);
  writer.key("default_value");
  if (property.default_value) {
    writer.value(*property.default_value);
  } else {
    writer.null();
  }
  writer.key("required");
  writer.boolean(property.required);
  array_member(writer, "constraints", property.constraints, write_constraint);
  writer.end_object();
}

void write_example(json::JsonWriter& writer, const WidgetExample& example) {
  writer.begin_object();
  string_member(writer, "title", example.title);
  string_member(writer, "description", example.description);
  string_member(writer, "decorator", example.decorator);
  string_member(writer, "config_line", example.config_line);
  writer.end_object();
}

}  // namespace

// Members follow the struct's field order; notes is the one member left out when it is empty.
void write_json(json::JsonWriter& writer, const WidgetMetadata& metadata) {
  writer.begin_object();
  string_member(writer, "widget_type", metadata.widget_type);
  string_member(writer, "name", metadata.name);
  string_member(writer, "description", metadata.description);
  string_member(writer, "category", metadata.category);
  array_member(writer, "properties", metadata.properties, write_property);
  array_member(writer, "examples", metadata.examples, write_example);
  string_member(writer, "version", metadata.version);
  writer.key("core");
  writer.boolean(metadata.core);
  if (!metadata.notes.empty()) {
    array_member(writer, "notes", metadata.notes, [](json::JsonWriter& w, const std::string& note) { w.string(note); });
  }
  writer.end_object();
}

// Writes into a fresh writer and returns the text it built.
std::string to_json_string(const WidgetMetadata& metadata) {
  json::JsonWriter writer;
  write_json(writer, metadata);
  return writer.take();
}

}  // namespace dialsmith_core::widgets::metadata
