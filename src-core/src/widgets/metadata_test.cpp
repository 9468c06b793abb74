/*
 * Tests for widget metadata: which constraint rules each WidgetProperty constructor adds, that
 * rule values are kept, and the exact JSON text that to_json_string writes for a WidgetMetadata.
 * The JSON tests compare whole strings. That pins field order, two-space indentation, number
 * spelling, null for infinity and absent defaults, and the absence of a trailing newline. A later
 * test at the same level only checks a substring.
 */
#include "dialsmith_core/widgets/metadata.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dialsmith_core::widgets::metadata {
namespace {

// Turns a property's rules into their kind names in stored order, so a test can compare the rule
// list as a plain vector of strings.
std::vector<std::string> kinds(const WidgetProperty& property) {
  std::vector<std::string> out;
  for (const WidgetConstraint& constraint : property.constraints) out.emplace_back(constraint.kind_name());
  return out;
}

TEST(WidgetMetadataTest, NewRecordWritesEveryFieldWithEmptyLists) {
  // new_ takes the four text fields. The expected JSON shows that it leaves both lists empty, sets
  // version to "1.0.0" and core to true, and that empty lists print inline as [].
  WidgetMetadata metadata = WidgetMetadata::new_("knob", "Knob", "Turns", "Input");
  EXPECT_EQ(to_json_string(metadata),
            "{\n"
            "  \"widget_type\": \"knob\",\n"
            "  \"name\": \"Knob\",\n"
            "  \"description\": \"Turns\",\n"
            "  \"category\": \"Input\",\n"
            "  \"properties\": [],\n"
            "  \"examples\": [],\n"
            "  \"version\": \"1.0.0\",\n"
            "  \"core\": true\n"
            "}");
}

// Each number limit adds a rule only when given, always in Min, Max, Step order. A string length
// adds MaxLength. boolean adds nothing. options always adds an Options rule and reports the
// "string" data type, even for an empty list.
TEST(WidgetPropertyTest, ConstructorsSetTypeAndOnlyTheGivenRules) {
  struct Case {
    const char* label;
    WidgetProperty property;
    const char* data_type;
    std::vector<std::string> constraints;
  };
  const Case cases[] = {
      {"number without limits", WidgetProperty::number("n", "d", std::nullopt, std::nullopt, std::nullopt), "number",
       {}},
      {"number with step only", WidgetProperty::number("n", "d", std::nullopt, std::nullopt, 0.5), "number",
       {"Step"}},
      {"number with all limits", WidgetProperty::number("n", "d", 1.0, 2.0, 0.5), "number", {"Min", "Max", "Step"}},
      {"number with max only", WidgetProperty::number("n", "d", std::nullopt, 2.0, std::nullopt), "number", {"Max"}},
      {"string without length", WidgetProperty::string("s", "d", std::nullopt), "string", {}},
      {"string with length", WidgetProperty::string("s", "d", std::size_t{5}), "string", {"MaxLength"}},
      {"boolean", WidgetProperty::boolean("b", "d"), "boolean", {}},
      {"options, empty list", WidgetProperty::options("o", "d", {}), "string", {"Options"}},
      {"options", WidgetProperty::options("o", "d", {"a", "b"}), "string", {"Options"}},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message, since the loop body is shared by every row.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.property.data_type, c.data_type);
    EXPECT_EQ(kinds(c.property), c.constraints);
    // No constructor in the table marks a property required or gives it a default; callers set
    // those fields afterwards.
    EXPECT_FALSE(c.property.required);
    EXPECT_FALSE(c.property.default_value.has_value());
  }
}

TEST(WidgetPropertyTest, RuleValuesAreKept) {
  WidgetProperty number = WidgetProperty::number("n", "d", -1.5, 9.0, 0.25);
  // Indexes 0, 1 and 2 rely on the Min, Max, Step order when all three limits are given.
  EXPECT_EQ(std::get<WidgetConstraint::Min>(number.constraints[0].rule).value, -1.5);
  EXPECT_EQ(std::get<WidgetConstraint::Max>(number.constraints[1].rule).value, 9.0);
  EXPECT_EQ(std::get<WidgetConstraint::Step>(number.constraints[2].rule).value, 0.25);
  EXPECT_EQ(std::get<WidgetConstraint::MaxLength>(WidgetProperty::string("s", "d", std::size_t{7}).constraints[0].rule)
                .length,
            7u);
  std::vector<std::string> values{"x", "y", "z"};
  WidgetProperty options = WidgetProperty::options("o", "d", values);
  // Changing the caller's vector after construction must not reach the rule, so the test expects
  // options to hold its own copy of the values.
  values[0] = "changed";
  EXPECT_EQ(std::get<WidgetConstraint::Options>(options.constraints[0].rule).values,
            (std::vector<std::string>{"x", "y", "z"}));
}

TEST(WidgetMetadataTest, JsonFormOfEveryConstraintKindAndDefault) {
  WidgetMetadata metadata = WidgetMetadata::new_("t", "T", "D", "C");
  metadata.version = "2.0";
  metadata.core = false;

  // An infinite Max has no JSON number form and is written as null. 8.0 keeps its ".0", so whole
  // doubles stay recognisable as numbers.
  WidgetProperty all = WidgetProperty::number("all", "every rule", 8.0, std::numeric_limits<double>::infinity(),
                                              0.001);
  all.required = true;
  all.default_value = "hex";
  // These rules are appended after the constructor's three, and the output keeps that insertion
  // order. MinLength{0} is still written, so zero is not treated as "no limit".
  all.constraints.push_back({WidgetConstraint::MinLength{0}});
  all.constraints.push_back({WidgetConstraint::MaxLength{1000}});
  // The backslash in the pattern appears doubled in the JSON text because of JSON string escaping.
  all.constraints.push_back({WidgetConstraint::Pattern{"^\\d+$"}});
  all.constraints.push_back({WidgetConstraint::Options{{}}});
  // Required has no payload, so its JSON object carries only the "type" key.
  all.constraints.push_back({WidgetConstraint::Required{}});
  metadata.properties.push_back(all);
  // Braced fields fill title, description, decorator and config_line in that order, matching the
  // JSON keys below.
  metadata.examples.push_back({"Title", "Desc", "-- @ui: select(options=\"a\")", "config.x = \"a\""});

  EXPECT_EQ(to_json_string(metadata),
            R"json({
  "widget_type": "t",
  "name": "T",
  "description": "D",
  "category": "C",
  "properties": [
    {
      "name": "all",
      "description": "every rule",
      "data_type": "number",
      "default_value": "hex",
      "required": true,
      "constraints": [
        {
          "type": "Min",
          "value": 8.0
        },
        {
          "type": "Max",
          "value": null
        },
        {
          "type": "Step",
          "value": 0.001
        },
        {
          "type": "MinLength",
          "length": 0
        },
        {
          "type": "MaxLength",
          "length": 1000
        },
        {
          "type": "Pattern",
          "regex": "^\\d+$"
        },
        {
          "type": "Options",
          "values": []
        },
        {
          "type": "Required"
        }
      ]
    }
  ],
  "examples": [
    {
      "title": "Title",
      "description": "Desc",
      "decorator": "-- @ui: select(options=\"a\")",
      "config_line": "config.x = \"a\""
    }
  ],
  "version": "2.0",
  "core": false
})json");
}

// An absent default becomes null, and a present one keeps its own JSON type, with 1.0 written as
// "1.0". Each expected fragment ends in a comma because another field follows default_value.
TEST(WidgetMetadataTest, AbsentDefaultIsNullAndOtherDefaultsKeepTheirJsonType) {
  struct Case {
    std::optional<nlohmann::json> value;
    const char* expected;
  };
  const Case cases[] = {
      {std::nullopt, "\"default_value\": null,"},
      {nlohmann::json(1.0), "\"default_value\": 1.0,"},
      {nlohmann::json(false), "\"default_value\": false,"},
      {nlohmann::json("builtin"), "\"default_value\": \"builtin\","},
  };
  for (const Case& c : cases) {
    WidgetMetadata metadata = WidgetMetadata::new_("t", "T", "D", "C");
    // A boolean property still accepts a string default, showing the default is written without
    // being checked against data_type.
    WidgetProperty property = WidgetProperty::boolean("p", "d");
    property.default_value = c.value;
    metadata.properties.push_back(property);
    std::string text = to_json_string(metadata);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace dialsmith_core::widgets::metadata
