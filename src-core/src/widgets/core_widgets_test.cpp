/*
 * Tests the core widget catalogue by building each record and comparing its fields, a compact
 * one-line summary of each property, and its exact JSON text. The table-driven test checks
 * content, including version and the core flag. Separate tests check that all() keeps registration
 * order and equals the single makers' output, that two calls never share state, and that numbers
 * keep their JSON forms such as 1.0 and 0.001.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::metadata {
namespace {

// One property as "name|data_type|required|default|rule, rule" for compact comparison.
std::string summary(const WidgetProperty& property) {
  // The default is printed with dump(), so string defaults appear with their JSON quotes ("hex"
  // becomes "\"hex\"") and the double 1.0 appears as 1.0. A missing default prints "absent".
  std::string out = property.name + "|" + property.data_type + "|" + (property.required ? "required" : "optional") +
                    "|" + (property.default_value ? property.default_value->dump() : "absent") + "|";
  for (std::size_t i = 0; i < property.constraints.size(); ++i) {
    if (i > 0) out += ", ";
    const WidgetConstraint& constraint = property.constraints[i];
    // Every rule prints its kind name. Only Min, MaxLength and Options append values, so a rule
    // such as Required shows as its bare name, as in "min|number|required|absent|Required".
    out += constraint.kind_name();
    // Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict)
    // for " " + std::string temporaries in optimised builds.
    if (auto* min = std::get_if<WidgetConstraint::Min>(&constraint.rule)) {
      // plain_number turns the 0.001 bound into the "Min 0.001" text the slider case expects.
      out.append(" ").append(text::plain_number(min->value));
    }
    if (auto* max = std::get_if<WidgetConstraint::MaxLength>(&constraint.rule)) {
      out.append(" ").append(std::to_string(max->length));
    }
    if (auto* options = std::get_if<WidgetConstraint::Options>(&constraint.rule)) {
      for (const std::string& value : options->values) out += " " + value;
    }
  }
  return out;
}

TEST(CoreWidgetsTest, RecordsHoldTheCatalogueContent) {
  struct Case {
    WidgetMetadata metadata;
    const char* widget_type;
    const char* name;
    const char* category;
    std::vector<std::string> properties;
    WidgetExample example;
  };
  const Case cases[] = {
      {CoreWidgets::slider(),
       "slider",
       "Slider",
       "Input",
       {"min|number|required|absent|Required", "max|number|required|absent|Required",
        "step|number|optional|1.0|Min 0.001"},
       {"Font Size Slider", "Integer slider for font size", "-- @ui: slider(min=8, max=72, step=1) type=int",
        "config.font_size = 14"}},
      {CoreWidgets::select(),
       "select",
       "Select Dropdown",
       "Input",
       {"options|string|required|absent|MaxLength 1000, Required"},
       {"Theme Selector", "Select from available themes", "-- @ui: select(options=\"Dark, Light, Auto\") type=string",
        "config.color_scheme = \"Dark\""}},
      {CoreWidgets::color_picker(),
       "color_picker",
       "Color Picker",
       "Input",
       {"format|string|optional|\"hex\"|Options hex rgb hsl rgba hsla", "alpha|boolean|optional|false|"},
       {"Background Color", "Pick a background color",
        "-- @ui: color_picker(format=\"hex\", alpha=false) type=color", "config.colors.background = \"#333333\""}},
      {CoreWidgets::theme_selector(),
       "theme_selector",
       "Theme Selector",
       "Theme",
       {"themes|string|optional|\"builtin\"|Options builtin custom", "allow_custom|boolean|optional|false|",
        "filter|string|optional|\"all\"|Options all dark light"},
       {"Color Scheme Selector", "Choose from built-in color schemes",
        "-- @ui: theme_selector(themes=\"builtin\", filter=\"all\") type=string", "config.color_scheme = \"dracula\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget_type);
    EXPECT_EQ(c.metadata.widget_type, c.widget_type);
    EXPECT_EQ(c.metadata.name, c.name);
    EXPECT_EQ(c.metadata.category, c.category);
    // The catalogue functions set neither version nor core, so these values come from how the
    // record itself is constructed.
    EXPECT_EQ(c.metadata.version, "1.0.0");
    EXPECT_TRUE(c.metadata.core);
    std::vector<std::string> properties;
    for (const WidgetProperty& property : c.metadata.properties) properties.push_back(summary(property));
    EXPECT_EQ(properties, c.properties);
    // ASSERT returns from the whole test, not just this case, so a record without exactly one
    // example stops the checks on the cases after it.
    ASSERT_EQ(c.metadata.examples.size(), 1u);
    const WidgetExample& example = c.metadata.examples[0];
    EXPECT_EQ(example.title, c.example.title);
    EXPECT_EQ(example.description, c.example.description);
    EXPECT_EQ(example.decorator, c.example.decorator);
    EXPECT_EQ(example.config_line, c.example.config_line);
  }
  // Counts the bytes of the select decorator after the C++ escapes are resolved: each \" is one
  // quote character, so the decorator is 55 bytes long.
  EXPECT_EQ(CoreWidgets::select().examples[0].decorator.size(), 55u);
}

TEST(CoreWidgetsTest, AllListsTheRecordsInRegistrationOrder) {
  const std::pair<const char*, WidgetMetadata (*)()> expected[] = {
      {"slider", &CoreWidgets::slider},
      {"select", &CoreWidgets::select},
      {"color_picker", &CoreWidgets::color_picker},
      {"theme_selector", &CoreWidgets::theme_selector},
      {"toggle", &CoreWidgets::toggle},
      {"font", &CoreWidgets::font},
      {"color_scheme", &CoreWidgets::color_scheme},
  };
  auto all = CoreWidgets::all();
  ASSERT_EQ(all.size(), std::size(expected));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].first, expected[i].first);
    EXPECT_EQ(all[i].second.widget_type, expected[i].first);
    // Comparing the JSON of the stored record with the JSON of a fresh call shows that all()
    // stores each record unchanged.
    EXPECT_EQ(to_json_string(all[i].second), to_json_string(expected[i].second()));
  }
}

TEST(CoreWidgetsTest, EachCallReturnsAnIndependentRecord) {
  WidgetMetadata first = CoreWidgets::slider();
  WidgetMetadata second = CoreWidgets::slider();
  // Index 2 is step, the only slider property with a default. This change, the pop_back and the
  // rename must not reach the second record.
  first.properties[2].default_value = 5.0;
  first.properties.pop_back();
  first.name = "Changed";
  EXPECT_EQ(second.name, "Slider");
  ASSERT_EQ(second.properties.size(), 3u);
  EXPECT_EQ(*second.properties[2].default_value, nlohmann::json(1.0));
  // The untouched copy must also match a third, fresh call in full, not only in the fields checked
  // above.
  EXPECT_EQ(to_json_string(second), to_json_string(CoreWidgets::slider()));
}

// The expected text fixes key order, two-space indentation, the constraint object's "type" field
// and an empty constraints array for alpha. Any change to the serialiser's layout changes this
// string.
TEST(CoreWidgetsTest, ColorPickerJsonIsExact) {
  EXPECT_EQ(to_json_string(CoreWidgets::color_picker()),
            R"json({
  "widget_type": "color_picker",
  "name": "Color Picker",
  "description": "A color picker widget for selecting colors",
  "category": "Input",
  "properties": [
    {
      "name": "format",
      "description": "Color format",
      "data_type": "string",
      "default_value": "hex",
      "required": false,
      "constraints": [
        {
          "type": "Options",
          "values": [
            "hex",
            "rgb",
            "hsl",
            "rgba",
            "hsla"
          ]
        }
      ]
    },
    {
      "name": "alpha",
      "description": "Enable alpha channel",
      "data_type": "boolean",
      "default_value": false,
      "required": false,
      "constraints": []
    }
  ],
  "examples": [
    {
      "title": "Background Color",
      "description": "Pick a background color",
      "decorator": "-- @ui: color_picker(format=\"hex\", alpha=false) type=color",
      "config_line": "config.colors.background = \"#333333\""
    }
  ],
  "version": "1.0.0",
  "core": true
})json");
}

TEST(CoreWidgetsTest, SliderNumbersUseJsonForms) {
  std::string text = to_json_string(CoreWidgets::slider());
  // The trailing comma anchors the match to default_value, so an integer 1 would fail here.
  EXPECT_NE(text.find("\"default_value\": 1.0,"), std::string::npos);
  // The ten spaces before "value" come from the constraint's nesting depth. The full JSON is
  // printed on failure to show the actual layout.
  EXPECT_NE(text.find("\"type\": \"Min\",\n          \"value\": 0.001\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace dialsmith_core::widgets::metadata
