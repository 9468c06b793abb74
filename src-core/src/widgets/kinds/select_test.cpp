/*
 * Table-driven gtest cases for the select widget: building from annotation parameters, the direct
 * new_ path, checking and setting values, the text of a refusal, the rendered JSON, placeholder
 * handling, and change and reset through the base Widget interface. The helpers make and make_ok
 * wrap from_annotation with a fixed id and key, and errors are compared through test_support
 * helpers.
 */
#include "dialsmith_core/widgets/kinds/select.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"
#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::widgets::implementations::select {
namespace {

using test_support::expect_error;
using test_support::expect_outcome;
using test_support::ExpectedError;
using test_support::Invalid;
using test_support::Missing;
using traits::WidgetValue;
using Options = std::vector<std::string>;

// Later entries with the same key replace earlier ones through insert_or_assign, so each case sees
// one value per parameter.
Result<SelectWidget> make(std::vector<std::pair<std::string, ast::ParamValue>> params, WidgetValue value) {
  ast::Annotation annotation{ast::UiType(ast::UiType::Kind::Select), {}};
  for (auto& [key, param] : params) annotation.params.insert_or_assign(key, std::move(param));
  return SelectWidget::from_annotation("color_scheme", "config.color_scheme", annotation, std::move(value));
}

// For cases expected to build; a failure is recorded with the error's message before the widget is
// taken out of the result.
SelectWidget make_ok(std::vector<std::pair<std::string, ast::ParamValue>> params, WidgetValue value) {
  auto widget = make(std::move(params), std::move(value));
  EXPECT_TRUE(widget.has_value()) << widget.error().message();
  return std::move(*widget);
}

TEST(SelectWidgetTest, FromAnnotation) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    WidgetValue value;
    std::optional<Options> options;  // built with these options and allow_custom below
    bool allow_custom;
    std::optional<ExpectedError> error;
  };
  // Failing rows carry no options. The error rows pin the order of checks: options text of any
  // non-string kind counts as missing, and text of only separators reaches new_ and is invalid.
  // When the list is empty and the value is a number, the options error wins.
  const Case cases[] = {
      {"three options", {{"options", "Dark, Light, Auto"}, {"type", "string"}}, WidgetValue::string("Dark"),
       Options{"Dark", "Light", "Auto"}, false, {}},
      {"blank and empty pieces dropped", {{"options", " a , , b ,"}}, WidgetValue::string("a"), Options{"a", "b"},
       false, {}},
      {"Unicode white space trimmed", {{"options", "\u00A0a\u3000,\tb\n"}}, WidgetValue::string("b"),
       Options{"a", "b"}, false, {}},
      {"duplicates kept", {{"options", "a, a"}}, WidgetValue::string("a"), Options{"a", "a"}, false, {}},
      {"inner blanks kept", {{"options", "Tokyo Night, Nord"}}, WidgetValue::string("Tokyo Night"),
       Options{"Tokyo Night", "Nord"}, false, {}},
      {"custom value allowed", {{"options", "Dark, Light"}, {"allow_custom", true}}, WidgetValue::string("Purple"),
       Options{"Dark", "Light"}, true, {}},
      {"allow_custom false", {{"options", "Dark"}, {"allow_custom", false}}, WidgetValue::string("Dark"),
       Options{"Dark"}, false, {}},
      {"options absent", {}, WidgetValue::string("a"), {}, false, ExpectedError{Missing, "options", ""}},
      {"options empty text", {{"options", ""}}, WidgetValue::string("a"), {}, false,
       ExpectedError{Missing, "options", ""}},
      {"options as a list", {{"options", ast::ParamList{"a", "b"}}}, WidgetValue::string("a"), {}, false,
       ExpectedError{Missing, "options", ""}},
      {"options as a number", {{"options", 1.0}}, WidgetValue::string("a"), {}, false,
       ExpectedError{Missing, "options", ""}},
      {"only separators", {{"options", " , "}}, WidgetValue::string("a"), {}, false,
       ExpectedError{Invalid, "options", "select widget must have at least one option"}},
      {"options checked before value", {{"options", ","}}, WidgetValue::number(1), {}, false,
       ExpectedError{Invalid, "options", "select widget must have at least one option"}},
      {"number value", {{"options", "a"}}, WidgetValue::number(1), {}, false,
       ExpectedError{Invalid, "current_value", "select widget requires string value"}},
      {"colour value", {{"options", "a"}}, WidgetValue::color("a"), {}, false,
       ExpectedError{Invalid, "current_value", "select widget requires string value"}},
      {"case-sensitive match", {{"options", "Dark, Light"}}, WidgetValue::string("dark"), {}, false,
       ExpectedError{Invalid, "value", "value 'dark' is not in allowed options: Dark, Light"}},
      {"allow_custom as text", {{"options", "Dark, Light"}, {"allow_custom", "true"}}, WidgetValue::string("Purple"),
       {}, false, ExpectedError{Invalid, "value", "value 'Purple' is not in allowed options: Dark, Light"}},
      {"untrimmed value", {{"options", "Dark, Light"}}, WidgetValue::string(" Dark"), {}, false,
       ExpectedError{Invalid, "value", "value ' Dark' is not in allowed options: Dark, Light"}},
  };
  for (const Case& c : cases) {
    Result<SelectWidget> widget = make(c.params, c.value);
    // When expect_outcome returns false the case is finished and the success checks below are
    // skipped, so c.options is read only for rows that carry it.
    if (!expect_outcome(widget, c.error, c.name)) continue;
    EXPECT_EQ(widget->options(), *c.options) << c.name;
    EXPECT_EQ(widget->allow_custom(), c.allow_custom) << c.name;
    // The starting value is kept exactly as given, and has_changed stays false right after
    // construction.
    EXPECT_EQ(widget->get_value().diagnostic(), c.value.diagnostic()) << c.name;
    EXPECT_FALSE(widget->has_changed()) << c.name;
  }
}

// An empty list is refused even with allow_custom true, since the options check runs before any
// value check.
TEST(SelectWidgetTest, NewRefusesAnEmptyOptionList) {
  traits::WidgetConfig config = traits::WidgetConfig::from_annotation(
      "s", "config.s", ast::Annotation{ast::UiType(ast::UiType::Kind::Select), {}}, WidgetValue::string("a"));
  auto widget = SelectWidget::new_(std::move(config), {}, true);
  ASSERT_FALSE(widget.has_value());
  expect_error(widget.error(), {Invalid, "options", "select widget must have at least one option"}, "new");
}

// Each row gets a fresh widget at "Dark" with options Dark, Light, Auto, then checks that
// validate_value and set_value agree. Accepted inputs become the value; refused ones give the same
// error and leave "Dark" in place.
TEST(SelectWidgetTest, SetAndValidateValue) {
  struct Case {
    const char* name;
    bool allow_custom;
    WidgetValue input;
    std::string message;  // empty: accepted
  };
  // A colour whose text equals an option is still refused because only the string kind counts;
  // allow_custom widens the accepted text but not the accepted kind.
  const Case cases[] = {
      {"another option", false, WidgetValue::string("Light"), ""},
      {"the same option", false, WidgetValue::string("Dark"), ""},
      {"not an option", false, WidgetValue::string("Blue"),
       "value 'Blue' is not in allowed options: Dark, Light, Auto"},
      {"empty text", false, WidgetValue::string(""), "value '' is not in allowed options: Dark, Light, Auto"},
      {"number", false, WidgetValue::number(1), "select widget requires string value"},
      {"colour with an option's text", false, WidgetValue::color("Light"), "select widget requires string value"},
      {"custom text allowed", true, WidgetValue::string("Purple"), ""},
      {"custom still needs text", true, WidgetValue::boolean(true), "select widget requires string value"},
  };
  for (const Case& c : cases) {
    SelectWidget widget = make_ok({{"options", "Dark, Light, Auto"}, {"allow_custom", c.allow_custom}},
                                  WidgetValue::string("Dark"));
    Result<void> checked = widget.validate_value(c.input);
    // validate_value must not change the stored value.
    EXPECT_EQ(widget.get_value().diagnostic(), "String(\"Dark\")") << c.name;
    Result<void> set = widget.set_value(c.input);
    if (c.message.empty()) {
      EXPECT_TRUE(checked.has_value()) << c.name;
      ASSERT_TRUE(set.has_value()) << c.name;
      EXPECT_EQ(widget.get_value().diagnostic(), c.input.diagnostic()) << c.name;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      ASSERT_FALSE(set.has_value()) << c.name;
      expect_error(checked.error(), {Invalid, "value", c.message}, c.name);
      // Errors are compared whole, so set_value must report exactly what validate_value reports.
      EXPECT_EQ(set.error(), checked.error()) << c.name;
      EXPECT_EQ(widget.get_value().diagnostic(), "String(\"Dark\")") << c.name;
    }
  }
}

// The full display text joins the error kind, the parameter name and the detail built with
// join_options.
TEST(SelectWidgetTest, RefusalReadsAsDisplayText) {
  SelectWidget widget = make_ok({{"options", "Dark, Light, Auto"}}, WidgetValue::string("Dark"));
  auto result = widget.set_value(WidgetValue::string("Blue"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "Invalid parameter value for 'value': value 'Blue' is not in allowed options: Dark, Light, Auto");
}

// Keys print in sorted order rather than the order to_json writes them, since nlohmann::json
// objects are sorted by key; the config string is the value in quotes.
TEST(SelectWidgetTest, RenderData) {
  SelectWidget widget =
      make_ok({{"options", "Dark, Light, Auto"}, {"type", "string"}}, WidgetValue::string("Dark"));
  EXPECT_EQ(json::to_pretty_string(nlohmann::json(widget.render_data())),
            "{\n"
            "  \"select\": {\n"
            "    \"allow_custom\": false,\n"
            "    \"current_value\": \"Dark\",\n"
            "    \"options\": [\n"
            "      \"Dark\",\n"
            "      \"Light\",\n"
            "      \"Auto\"\n"
            "    ],\n"
            "    \"placeholder\": \"\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(widget.to_config_string(), "\"Dark\"");
}

// Only a text placeholder is passed through; a number or boolean falls back to empty text.
TEST(SelectWidgetTest, Placeholder) {
  struct Case {
    ast::ParamValue placeholder;
    std::string expected;
  };
  const Case cases[] = {
      {"Pick a scheme", "Pick a scheme"},
      {2.0, ""},
      {true, ""},
  };
  for (const Case& c : cases) {
    SelectWidget widget = make_ok({{"options", "a"}, {"placeholder", c.placeholder}}, WidgetValue::string("a"));
    EXPECT_EQ(widget.render_data().at("select").at("placeholder").get<std::string>(), c.expected);
  }
}

// Calls go through a std::unique_ptr<traits::Widget>, so they use the base interface. Setting
// "Light" marks the widget changed and shows in the config string and the render data. reset
// brings back "Dark" with has_changed false.
TEST(SelectWidgetTest, ChangeAndResetThroughTheInterface) {
  std::unique_ptr<traits::Widget> widget =
      std::make_unique<SelectWidget>(make_ok({{"options", "Dark, Light, Auto"}}, WidgetValue::string("Dark")));
  EXPECT_FALSE(widget->has_changed());
  ASSERT_TRUE(widget->set_value(WidgetValue::string("Light")).has_value());
  EXPECT_TRUE(widget->has_changed());
  EXPECT_EQ(widget->to_config_string(), "\"Light\"");
  EXPECT_EQ(widget->render_data().at("select").at("current_value").get<std::string>(), "Light");
  ASSERT_TRUE(widget->reset().has_value());
  EXPECT_FALSE(widget->has_changed());
  EXPECT_EQ(widget->get_value().diagnostic(), "String(\"Dark\")");
  // The label checked here comes from the configuration built by make.
  EXPECT_EQ(widget->config().label, "Color Scheme");
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::select
