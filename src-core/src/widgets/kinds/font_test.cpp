/*
 * Tests the font widget: which family names validation accepts and the exact reasons for refusals,
 * and that construction checks only the value's type. It also checks the JSON render_data produces
 * from decorator parameters, from set_attributes, and after set_value and reset. make builds each
 * widget from a custom "font" annotation with the given parameters and value.
 */
#include "dialsmith_core/widgets/kinds/font.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"

namespace dialsmith_core::widgets::implementations::font {
namespace {

using test_support::expect_error;
using test_support::Invalid;
using traits::WidgetValue;

Result<FontWidget> make(WidgetValue value, std::vector<std::pair<std::string, ast::ParamValue>> params = {}) {
  ast::Annotation annotation{ast::UiType::custom("font"), {}};
  // insert_or_assign lets a later pair with the same key replace an earlier one.
  for (auto& [key, param] : params) annotation.params.insert_or_assign(key, std::move(param));
  return FontWidget::from_annotation("widget-font", "config.font", annotation, std::move(value));
}

TEST(FontWidgetTest, FamiliesAcceptedAndRefused) {
  struct Case {
    const char* name;
    WidgetValue value;
    const char* message;  // nullptr: accepted
  };
  // Each case checks one rule of check_family. The NUL case is built with an explicit length so
  // the byte stays in the string. DEL and C0 bytes fail as single bytes, C2 85 fails as a C1
  // control while C2 A0 passes, and a lone FF byte fails as invalid UTF-8 before any control
  // search.
  const Case cases[] = {
      {"plain", WidgetValue::string("JetBrains Mono"), nullptr},
      {"one letter", WidgetValue::string("X"), nullptr},
      {"non-ASCII", WidgetValue::string("源ノ角ゴシック Code JP"), nullptr},
      {"spaces only are a name WezTerm may find", WidgetValue::string(" "), nullptr},
      {"empty", WidgetValue::string(""), "font family must not be empty"},
      {"tab", WidgetValue::string("Fira\tCode"), "font family must not contain control characters (found U+0009)"},
      {"line break", WidgetValue::string("Fira\n"), "font family must not contain control characters (found U+000A)"},
      {"NUL", WidgetValue::string(std::string("A\0B", 3)),
       "font family must not contain control characters (found U+0000)"},
      {"DEL", WidgetValue::string("A\x7f"), "font family must not contain control characters (found U+007F)"},
      {"C1", WidgetValue::string("A\xc2\x85"), "font family must not contain control characters (found U+0085)"},
      {"after C1 range", WidgetValue::string("A\xc2\xa0"), nullptr},  // no-break space
      {"invalid UTF-8", WidgetValue::string("A\xff"), "font family is not valid UTF-8"},
      {"number", WidgetValue::number(12), "font widget requires string value"},
      {"boolean", WidgetValue::boolean(true), "font widget requires string value"},
  };
  for (const Case& c : cases) {
    // Every case starts from "Menlo", so a refusal must leave exactly that value.
    auto widget = make(WidgetValue::string("Menlo"));
    ASSERT_TRUE(widget.has_value());
    auto checked = widget->validate_value(c.value);
    // set_value must agree with validate_value in both directions.
    auto set = widget->set_value(c.value);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << c.name;
      EXPECT_TRUE(set.has_value()) << c.name;
      EXPECT_EQ(widget->get_value(), c.value) << c.name;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      expect_error(checked.error(), {Invalid, "value", c.message}, c.name);
      EXPECT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(widget->get_value(), WidgetValue::string("Menlo")) << c.name;
    }
  }
}

// What the file holds is not judged, only its type: a broken family still
// shows, so it can be repaired.
TEST(FontWidgetTest, ConstructionNeedsOnlyAString) {
  // The empty family, which validation refuses, is accepted at construction.
  EXPECT_TRUE(make(WidgetValue::string("")).has_value());
  auto number = make(WidgetValue::number(1));
  ASSERT_FALSE(number.has_value());
  // The construction error blames current_value rather than value.
  expect_error(number.error(), {Invalid, "current_value", "font widget requires string value"});
}

TEST(FontWidgetTest, RenderDataCarriesFamilyWeightAndItalic) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    std::optional<FontAttributes> set;
    const char* expected;
  };
  // Decorator parameters of the wrong type leave both attributes null. set_attributes replaces
  // both attributes, so "Bold" from the decorator gives way to "Light".
  const Case cases[] = {
      {"nothing known", {}, std::nullopt,
       R"({"current_value": "Fira Code", "family": "Fira Code", "italic": null, "weight": null})"},
      {"from the decorator", {{"weight", std::string("Bold")}, {"italic", true}}, std::nullopt,
       R"({"current_value": "Fira Code", "family": "Fira Code", "italic": true, "weight": "Bold"})"},
      {"wrong parameter types are ignored", {{"weight", 700.0}, {"italic", std::string("yes")}}, std::nullopt,
       R"({"current_value": "Fira Code", "family": "Fira Code", "italic": null, "weight": null})"},
      {"from the call", {{"weight", std::string("Bold")}}, FontAttributes{"Light", false},
       R"({"current_value": "Fira Code", "family": "Fira Code", "italic": false, "weight": "Light"})"},
  };
  for (const Case& c : cases) {
    auto widget = make(WidgetValue::string("Fira Code"), c.params);
    ASSERT_TRUE(widget.has_value()) << c.name;
    if (c.set) widget->set_attributes(*c.set);
    // The record is compared whole, so an extra key fails.
    EXPECT_EQ(widget->render_data().at("font"), nlohmann::json::parse(c.expected)) << c.name;
  }
  auto widget = make(WidgetValue::string("Fira Code"));
  ASSERT_TRUE(widget->set_value(WidgetValue::string("Iosevka")).has_value());
  EXPECT_EQ(widget->render_data().at("font").at("family"), "Iosevka");
  // reset returns to the value given at construction, not to the one set just before it.
  ASSERT_TRUE(widget->reset().has_value());
  EXPECT_EQ(widget->render_data().at("font").at("family"), "Fira Code");
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::font
