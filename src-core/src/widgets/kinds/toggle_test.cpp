/*
 * Tests the toggle widget: construction needs a boolean, later values are checked and stored by
 * the same rule, and the render record carries the value with default or configured labels. Every
 * widget is built through make with fixed id and key, and the refusal messages are spelled out in
 * full so that any change to their wording shows up here.
 */
#include "dialsmith_core/widgets/kinds/toggle.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"

namespace dialsmith_core::widgets::implementations::toggle {
namespace {

using test_support::expect_error;
using test_support::ExpectedError;
using test_support::Invalid;
using traits::WidgetValue;

// Parameters default to none so most tests build a plain toggle; insert_or_assign keeps the last
// of any repeated names.
Result<ToggleWidget> make(WidgetValue value, std::vector<std::pair<std::string, ast::ParamValue>> params = {}) {
  ast::Annotation annotation{ast::UiType::custom("toggle"), {}};
  for (auto& [key, param] : params) annotation.params.insert_or_assign(key, std::move(param));
  return ToggleWidget::from_annotation("widget-enable-tab-bar", "config.enable_tab_bar", annotation,
                                       std::move(value));
}

// Must match the widget's own message character for character.
constexpr const char* kNotBoolean = "toggle widget requires a boolean value: true or false";

TEST(ToggleWidgetTest, ConstructionNeedsABoolean) {
  struct Case {
    const char* name;
    WidgetValue value;
    std::optional<ExpectedError> error;
  };
  // Text is refused even when it spells false, and the error quotes it and names current_value.
  const Case cases[] = {
      {"false", WidgetValue::boolean(false), std::nullopt},
      {"true", WidgetValue::boolean(true), std::nullopt},
      {"text", WidgetValue::string("false"),
       ExpectedError{Invalid, "current_value", "'false' is not a boolean: the accepted words are true and false"}},
      {"number", WidgetValue::number(1), ExpectedError{Invalid, "current_value", kNotBoolean}},
      {"colour", WidgetValue::color("#000000"), ExpectedError{Invalid, "current_value", kNotBoolean}},
  };
  for (const Case& c : cases) {
    auto widget = make(c.value);
    if (c.error) {
      ASSERT_FALSE(widget.has_value()) << c.name;
      expect_error(widget.error(), *c.error, c.name);
    } else {
      ASSERT_TRUE(widget.has_value()) << c.name;
      EXPECT_EQ(widget->get_value(), c.value) << c.name;
    }
  }
}

// A value refused leaves the widget as it was; the message names the words
// a file can hold.
TEST(ToggleWidgetTest, OnlyBooleansAreAccepted) {
  struct Case {
    WidgetValue value;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {WidgetValue::boolean(true), nullptr},
      {WidgetValue::boolean(false), nullptr},
      {WidgetValue::string("yes"), "'yes' is not a boolean: the accepted words are true and false"},
      {WidgetValue::string("1"), "'1' is not a boolean: the accepted words are true and false"},
      {WidgetValue::string("True"), "'True' is not a boolean: the accepted words are true and false"},
      {WidgetValue::string("true"), "'true' is not a boolean: the accepted words are true and false"},
      {WidgetValue::number(1), kNotBoolean},
      {WidgetValue::list({}), kNotBoolean},
  };
  for (const Case& c : cases) {
    // The value's diagnostic text labels each failure with its input.
    const std::string name = c.value.diagnostic();
    // A fresh widget per case, always starting from false.
    auto widget = make(WidgetValue::boolean(false));
    ASSERT_TRUE(widget.has_value());
    auto checked = widget->validate_value(c.value);
    auto set = widget->set_value(c.value);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << name;
      EXPECT_TRUE(set.has_value()) << name;
      EXPECT_EQ(widget->get_value(), c.value) << name;
      // The widget starts at false, so has_changed becomes true only when true is stored.
      EXPECT_EQ(widget->has_changed(), c.value == WidgetValue::boolean(true)) << name;
    } else {
      ASSERT_FALSE(checked.has_value()) << name;
      expect_error(checked.error(), {Invalid, "value", c.message}, name);
      ASSERT_FALSE(set.has_value()) << name;
      // A refused value leaves the widget at false and marked unchanged.
      EXPECT_EQ(widget->get_value(), WidgetValue::boolean(false)) << name;
      EXPECT_FALSE(widget->has_changed()) << name;
    }
  }
}

TEST(ToggleWidgetTest, RenderDataFollowsTheValueAndLabels) {
  auto plain = make(WidgetValue::boolean(false));
  ASSERT_TRUE(plain.has_value());
  // Without label parameters the labels fall back to On and Off.
  EXPECT_EQ(plain->render_data().at("toggle"),
            nlohmann::json::parse(R"({"current_value": false, "off_label": "Off", "on_label": "On"})"));
  ASSERT_TRUE(plain->set_value(WidgetValue::boolean(true)).has_value());
  EXPECT_EQ(plain->render_data().at("toggle").at("current_value"), true);
  // The record is the only entry, under the toggle key.
  EXPECT_EQ(plain->render_data().size(), 1u);

  // Text parameters replace both default labels.
  auto labelled = make(WidgetValue::boolean(true), {{"on_label", std::string("Shown")}, {"off_label", std::string("Hidden")}});
  ASSERT_TRUE(labelled.has_value());
  EXPECT_EQ(labelled->render_data().at("toggle"),
            nlohmann::json::parse(R"({"current_value": true, "off_label": "Hidden", "on_label": "Shown"})"));
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::toggle
