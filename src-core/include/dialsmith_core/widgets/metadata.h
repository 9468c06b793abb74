// Catalogue records: the description of a widget kind for users and for the
// registry (`WidgetMetadata` with its `WidgetProperty`, `WidgetConstraint` and
// `WidgetExample` records), the fixed catalogue of the core kinds
// (`CoreWidgets`) and the Markdown documentation generator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace dialsmith_core::json {
class JsonWriter;
}

namespace dialsmith_core::widgets::metadata {

struct WidgetConstraint {
  struct Min { double value; };
  struct Max { double value; };
  struct Step { double value; };
  struct MinLength { std::size_t length; };
  struct MaxLength { std::size_t length; };
  struct Pattern { std::string regex; };
  struct Options { std::vector<std::string> values; };
  struct Required {};

  std::variant<Min, Max, Step, MinLength, MaxLength, Pattern, Options, Required> rule;

  // "Min", "Max", "Step", "MinLength", "MaxLength", "Pattern", "Options", "Required".
  std::string_view kind_name() const;
};

struct WidgetProperty {
  std::string name;
  std::string description;
  std::string data_type;
  std::optional<nlohmann::json> default_value;
  bool required = false;
  std::vector<WidgetConstraint> constraints;

  static WidgetProperty number(std::string name, std::string description, std::optional<double> min,
                               std::optional<double> max, std::optional<double> step);
  static WidgetProperty string(std::string name, std::string description, std::optional<std::size_t> max_length);
  static WidgetProperty boolean(std::string name, std::string description);
  static WidgetProperty options(std::string name, std::string description, const std::vector<std::string>& values);
};

struct WidgetExample {
  std::string title;
  std::string description;
  std::string decorator;
  std::string config_line;
};

struct WidgetMetadata {
  std::string widget_type;
  std::string name;
  std::string description;
  std::string category;
  std::vector<WidgetProperty> properties;
  std::vector<WidgetExample> examples;
  std::string version;
  bool core = true;
  // What a user should know beyond the parameters (what the kind can and
  // cannot edit); shown as a Notes section and a "notes" member, both only
  // when there is a note.
  std::vector<std::string> notes;

  // A record with no properties and no examples, version "1.0.0", core true.
  static WidgetMetadata new_(std::string widget_type, std::string name, std::string description,
                             std::string category);

  // The Markdown document of this kind.
  std::string generate_docs() const;
};

// Writes the JSON form of a record, members in field order.
void write_json(json::JsonWriter& writer, const WidgetMetadata& metadata);
// The pretty JSON text of a record (no trailing line break).
std::string to_json_string(const WidgetMetadata& metadata);

// The catalogue of the core kinds.
struct CoreWidgets {
  static WidgetMetadata slider();
  static WidgetMetadata select();
  static WidgetMetadata color_picker();
  static WidgetMetadata theme_selector();
  static WidgetMetadata toggle();
  static WidgetMetadata font();
  static WidgetMetadata color_scheme();

  // The records under their widget types, in the order slider, select,
  // color_picker, theme_selector, toggle, font, color_scheme.
  static std::vector<std::pair<std::string, WidgetMetadata>> all();
};

}  // namespace dialsmith_core::widgets::metadata
