// Catalogue records: constructors and the JSON form of a WidgetMetadata.
//
// The JSON form is streamed member by member in field declaration order, so
// the keys come out unsorted; every field is always written (an absent default
// as null, empty lists as []).
#include "dialsmith_core/widgets/metadata.h"

#include <iterator>
#include <type_traits>
#include <utility>

#include "dialsmith_core/json/writer.h"

namespace dialsmith_core::widgets::metadata {

std::string_view WidgetConstraint::kind_name() const {
  static constexpr std::string_view kNames[] = {"Min",       "Max",     "Step",    "MinLength",
                                                "MaxLength", "Pattern", "Options", "Required"};
  static_assert(std::size(kNames) == std::variant_size_v<decltype(rule)>);
  return kNames[rule.index()];
}

WidgetProperty WidgetProperty::number(std::string name, std::string description, std::optional<double> min,
                                      std::optional<double> max, std::optional<double> step) {
  WidgetProperty property{std::move(name), std::move(description), "number", std::nullopt, false, {}};
  if (min) property.constraints.push_back({WidgetConstraint::Min{*min}});
  if (max) property.constraints.push_back({WidgetConstraint::Max{*max}});
  if (step) property.constraints.push_back({WidgetConstraint::Step{*step}});
  return property;
}

WidgetProperty WidgetProperty::string(std::string name, std::string description,
                                      std::optional<std::size_t> max_length) {
  WidgetProperty property{std::move(name), std::move(description), "string", std::nullopt, false, {}};
  if (max_length) property.constraints.push_back({WidgetConstraint::MaxLength{*max_length}});
  return property;
}

WidgetProperty WidgetProperty::boolean(std::string name, std::string description) {
  return WidgetProperty{std::move(name), std::move(description), "boolean", std::nullopt, false, {}};
}

WidgetProperty WidgetProperty::options(std::string name, std::string description,
                                       const std::vector<std::string>& values) {
  WidgetProperty property{std::move(name), std::move(description), "string", std::nullopt, false, {}};
  property.constraints.push_back({WidgetConstraint::Options{values}});
  return property;
}

WidgetMetadata WidgetMetadata::new_(std::string widget_type, std::string name, std::string description,
                                    std::string category) {
  return WidgetMetadata{std::move(widget_type), std::move(name), std::move(description), std::move(category),
                        {},  {},  "1.0.0", true};
}

namespace {

void write_constraint(json::JsonWriter& writer, const WidgetConstraint& constraint) {
  writer.begin_object();
  writer.key("type");
  writer.string(constraint.kind_name());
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
          writer.key("regex");
          writer.string(rule.regex);
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Options>) {
          writer.key("values");
          writer.begin_array();
          for (const std::string& value : rule.values) writer.string(value);
          writer.end_array();
        }
        // Required has no member besides its type.
      },
      constraint.rule);
  writer.end_object();
}

void write_property(json::JsonWriter& writer, const WidgetProperty& property) {
  writer.begin_object();
  writer.key("name");
  writer.string(property.name);
  writer.key("description");
  writer.string(property.description);
  writer.key("data_type");
  writer.string(property.data_type);
  writer.key("default_value");
  if (property.default_value) {
    writer.value(*property.default_value);
  } else {
    writer.null();
  }
  writer.key("required");
  writer.boolean(property.required);
  writer.key("constraints");
  writer.begin_array();
  for (const WidgetConstraint& constraint : property.constraints) write_constraint(writer, constraint);
  writer.end_array();
  writer.end_object();
}

void write_example(json::JsonWriter& writer, const WidgetExample& example) {
  writer.begin_object();
  writer.key("title");
  writer.string(example.title);
  writer.key("description");
  writer.string(example.description);
  writer.key("decorator");
  writer.string(example.decorator);
  writer.key("config_line");
  writer.string(example.config_line);
  writer.end_object();
}

}  // namespace

void write_json(json::JsonWriter& writer, const WidgetMetadata& metadata) {
  writer.begin_object();
  writer.key("widget_type");
  writer.string(metadata.widget_type);
  writer.key("name");
  writer.string(metadata.name);
  writer.key("description");
  writer.string(metadata.description);
  writer.key("category");
  writer.string(metadata.category);
  writer.key("properties");
  writer.begin_array();
  for (const WidgetProperty& property : metadata.properties) write_property(writer, property);
  writer.end_array();
  writer.key("examples");
  writer.begin_array();
  for (const WidgetExample& example : metadata.examples) write_example(writer, example);
  writer.end_array();
  writer.key("version");
  writer.string(metadata.version);
  writer.key("core");
  writer.boolean(metadata.core);
  writer.end_object();
}

std::string to_json_string(const WidgetMetadata& metadata) {
  json::JsonWriter writer;
  write_json(writer, metadata);
  return writer.take();
}

}  // namespace dialsmith_core::widgets::metadata
