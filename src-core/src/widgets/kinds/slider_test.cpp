/*
 * Table-driven gtest cases for the slider widget: construction from annotation parameters and the
 * order in which faults are reported, and NaN settings passed straight to new_. They also cover
 * snapping and clamping in set_value, the plain range check in validate_value, and rendered JSON
 * with null for an infinite bound. Further cases cover display precision from the step and change
 * and reset through the base Widget interface. make goes through from_annotation with fixed names,
 * while direct passes settings to new_ with an annotation that has no parameters.
 */
#include "dialsmith_core/widgets/kinds/slider.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"
#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::widgets::implementations::slider {
namespace {

using test_support::expect_error;
using test_support::expect_outcome;
using test_support::ExpectedError;
using test_support::Invalid;
using test_support::Missing;
using traits::WidgetValue;

// Non-finite values used by the NaN and unbounded cases.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Builds a slider annotation; a repeated key keeps its last value through insert_or_assign.
ast::Annotation slider_annotation(std::vector<std::pair<std::string, ast::ParamValue>> params) {
  ast::Annotation annotation{ast::UiType(ast::UiType::Kind::Slider), {}};
  for (auto& [key, value] : params) annotation.params.insert_or_assign(key, std::move(value));
  return annotation;
}

// Fixed id and key shared by every annotation-built slider in this file.
Result<SliderWidget> make(std::vector<std::pair<std::string, ast::ParamValue>> params, WidgetValue value) {
  return SliderWidget::from_annotation("font_size", "config.font_size", slider_annotation(std::move(params)),
                                       std::move(value));
}

// A widget built directly from its settings, starting at `start`.
SliderWidget direct(double min, double max, double step, bool is_integer, double start) {
  traits::WidgetConfig config =
      traits::WidgetConfig::from_annotation("s", "config.s", slider_annotation({}), WidgetValue::number(start));
  auto widget = SliderWidget::new_(std::move(config), is_integer, min, max, step);
  EXPECT_TRUE(widget.has_value()) << widget.error().message();
  return std::move(*widget);
}

// Pretty JSON of the whole render map, with the UI type as the outer key.
std::string render_text(const traits::Widget& widget) {
  traits::RenderData data = widget.render_data();
  return json::to_pretty_string(nlohmann::json(data));
}

// Each success row checks every stored setting and that the starting value is kept exactly as
// given, with has_changed false.
TEST(SliderWidgetTest, FromAnnotation) {
  struct Settings {
    double min, max, step;
    bool is_integer;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    WidgetValue value;
    std::optional<Settings> built;
    std::optional<ExpectedError> error;
  };
  // Some rows pin the order of checks: with both bounds missing, min is reported; bounds are
  // checked before step, and step before the value kind. "value off the grid" shows that
  // construction does not snap. "huge value" shows that the message writes 1e20 without an
  // exponent.
  const Case cases[] = {
      {"integer font size", {{"min", 8.0}, {"max", 72.0}, {"step", 1.0}, {"type", "int"}}, WidgetValue::number(14),
       Settings{8, 72, 1, true}, {}},
      {"type integer", {{"min", 8.0}, {"max", 72.0}, {"type", "integer"}}, WidgetValue::number(14),
       Settings{8, 72, 1, true}, {}},
      {"fractional step", {{"min", 0.0}, {"max", 1.0}, {"step", 0.05}}, WidgetValue::number(0.85),
       Settings{0, 1, 0.05, false}, {}},
      {"step defaults to 1", {{"min", 0.0}, {"max", 1.0}}, WidgetValue::number(0.5), Settings{0, 1, 1, false}, {}},
      {"step not a number", {{"min", 0.0}, {"max", 1.0}, {"step", "0.1"}}, WidgetValue::number(0.5),
       Settings{0, 1, 1, false}, {}},
      {"type INT is not integer", {{"min", 0.0}, {"max", 1.0}, {"type", "INT"}}, WidgetValue::number(0.5),
       Settings{0, 1, 1, false}, {}},
      {"type as a number", {{"min", 0.0}, {"max", 1.0}, {"type", 1.0}}, WidgetValue::number(0.5),
       Settings{0, 1, 1, false}, {}},
      {"value on the lower bound", {{"min", 8.0}, {"max", 72.0}}, WidgetValue::number(8), Settings{8, 72, 1, false}, {}},
      {"value on the upper bound", {{"min", 8.0}, {"max", 72.0}}, WidgetValue::number(72), Settings{8, 72, 1, false},
       {}},
      {"value off the grid", {{"min", 8.0}, {"max", 72.0}, {"step", 4.0}}, WidgetValue::number(9.5),
       Settings{8, 72, 4, false}, {}},
      {"min as text", {{"min", "0"}, {"max", 10.0}}, WidgetValue::number(1), {}, ExpectedError{Missing, "min", ""}},
      {"min absent", {{"max", 10.0}}, WidgetValue::number(1), {}, ExpectedError{Missing, "min", ""}},
      {"max absent", {{"min", 0.0}}, WidgetValue::number(1), {}, ExpectedError{Missing, "max", ""}},
      {"max as boolean", {{"min", 0.0}, {"max", true}}, WidgetValue::number(1), {}, ExpectedError{Missing, "max", ""}},
      {"both absent, min first", {}, WidgetValue::number(1), {}, ExpectedError{Missing, "min", ""}},
      {"both not numbers, min first", {{"min", ast::ParamList{}}, {"max", "x"}}, WidgetValue::number(1), {},
       ExpectedError{Missing, "min", ""}},
      {"equal bounds", {{"min", 10.0}, {"max", 10.0}}, WidgetValue::number(10), {},
       ExpectedError{Invalid, "min/max", "min value must be less than max value"}},
      {"reversed bounds", {{"min", 72.0}, {"max", 8.0}}, WidgetValue::number(10), {},
       ExpectedError{Invalid, "min/max", "min value must be less than max value"}},
      {"bounds checked before step", {{"min", 10.0}, {"max", 10.0}, {"step", 0.0}}, WidgetValue::string("x"), {},
       ExpectedError{Invalid, "min/max", "min value must be less than max value"}},
      {"zero step", {{"min", 0.0}, {"max", 10.0}, {"step", 0.0}}, WidgetValue::number(1), {},
       ExpectedError{Invalid, "step", "step must be positive"}},
      {"step checked before value", {{"min", 0.0}, {"max", 10.0}, {"step", 0.0}}, WidgetValue::string("x"), {},
       ExpectedError{Invalid, "step", "step must be positive"}},
      {"string value", {{"min", 0.0}, {"max", 10.0}, {"type", "string"}}, WidgetValue::string("5"), {},
       ExpectedError{Invalid, "current_value", "slider requires numeric value"}},
      {"boolean value", {{"min", 0.0}, {"max", 10.0}}, WidgetValue::boolean(true), {},
       ExpectedError{Invalid, "current_value", "slider requires numeric value"}},
      {"value above range", {{"min", 8.0}, {"max", 72.0}}, WidgetValue::number(150), {},
       ExpectedError{Invalid, "current_value", "value 150 is outside range [8, 72]"}},
      {"value below range", {{"min", 0.5}, {"max", 1.0}}, WidgetValue::number(0.25), {},
       ExpectedError{Invalid, "current_value", "value 0.25 is outside range [0.5, 1]"}},
      {"huge value in plain notation", {{"min", 0.0}, {"max", 1.0}}, WidgetValue::number(1e20), {},
       ExpectedError{Invalid, "current_value", "value 100000000000000000000 is outside range [0, 1]"}},
      {"NaN value", {{"min", 8.0}, {"max", 72.0}}, WidgetValue::number(NaN), {},
       ExpectedError{Invalid, "current_value", "value NaN is outside range [8, 72]"}},
  };
  for (const Case& c : cases) {
    Result<SliderWidget> widget = make(c.params, c.value);
    if (!expect_outcome(widget, c.error, c.name)) continue;
    // c.built is read only after a successful build, and every success row provides it.
    EXPECT_EQ(widget->min(), c.built->min) << c.name;
    EXPECT_EQ(widget->max(), c.built->max) << c.name;
    EXPECT_EQ(widget->step(), c.built->step) << c.name;
    EXPECT_EQ(widget->is_integer(), c.built->is_integer) << c.name;
    EXPECT_EQ(widget->get_value().diagnostic(), c.value.diagnostic()) << c.name;
    EXPECT_FALSE(widget->has_changed()) << c.name;
  }
}

// NaN fails the negated comparisons in new_, so a NaN bound gives the bounds error and a NaN or
// negative step gives the step error.
TEST(SliderWidgetTest, NewRefusesNanSettings) {
  struct Case {
    double min, max, step;
    ExpectedError error;
  };
  const Case cases[] = {
      {NaN, 10, 1, {Invalid, "min/max", "min value must be less than max value"}},
      {0, NaN, 1, {Invalid, "min/max", "min value must be less than max value"}},
      {0, 10, NaN, {Invalid, "step", "step must be positive"}},
      {0, 10, -1, {Invalid, "step", "step must be positive"}},
  };
  for (const Case& c : cases) {
    traits::WidgetConfig config =
        traits::WidgetConfig::from_annotation("s", "config.s", slider_annotation({}), WidgetValue::number(5));
    auto widget = SliderWidget::new_(std::move(config), false, c.min, c.max, c.step);
    ASSERT_FALSE(widget.has_value());
    // The expected parameter name doubles as the case label in failure output.
    expect_error(widget.error(), c.error, c.error.param);
  }
}

TEST(SliderWidgetTest, SetValue) {
  struct Case {
    const char* name;
    double min, max, step;
    bool is_integer;
    WidgetValue input;
    std::optional<double> result;  // absent: refused, value unchanged
    std::string message;
  };
  // Worked rows: 13.4 on [8, 72] with step 1 is 5.4 steps from 8, rounded to 5, giving 13; 13.5 is
  // 5.5 steps, rounded away from zero to 6, giving 14. -2.5 on [-10, 10] with step 0.5 is exactly
  // 15 steps, so it stays -2.5 and integer rounding makes it -3. An infinite input snaps to
  // infinity and is clamped to a bound.
  const Case cases[] = {
      {"snaps down", 8, 72, 1, true, WidgetValue::number(13.4), 13, ""},
      {"half goes up", 8, 72, 1, false, WidgetValue::number(13.5), 14, ""},
      {"limited to max", 8, 72, 1, true, WidgetValue::number(100), 72, ""},
      {"limited to min", 8, 72, 1, true, WidgetValue::number(-5), 8, ""},
      {"infinity to max", 8, 72, 1, false, WidgetValue::number(INF), 72, ""},
      {"negative infinity to min", 8, 72, 1, false, WidgetValue::number(-INF), 8, ""},
      {"quarter grid", 0, 1, 0.25, false, WidgetValue::number(0.3), 0.25, ""},
      {"grid anchored at min", 1, 10, 2, false, WidgetValue::number(4.2), 5, ""},
      {"on the integer grid", 0, 10, 2.5, true, WidgetValue::number(5), 5, ""},
      {"snapped then rounded", 0, 10, 2.5, true, WidgetValue::number(6.3), 8, ""},
      {"rounding half away from zero", 0, 10, 0.5, true, WidgetValue::number(2.5), 3, ""},
      {"negative half away from zero", -10, 10, 0.5, true, WidgetValue::number(-2.5), -3, ""},
      {"grid point past max is limited", 0, 10, 3, false, WidgetValue::number(11), 10, ""},
      {"unbounded max keeps the grid", 0, INF, 1, false, WidgetValue::number(5.4), 5, ""},
      {"string refused", 8, 72, 1, false, WidgetValue::string("14"), std::nullopt, "slider requires numeric value"},
      {"colour refused", 8, 72, 1, false, WidgetValue::color("14"), std::nullopt, "slider requires numeric value"},
      {"boolean refused", 8, 72, 1, false, WidgetValue::boolean(true), std::nullopt, "slider requires numeric value"},
      {"NaN refused", 8, 72, 1, false, WidgetValue::number(NaN), std::nullopt, "value NaN is outside range [8, 72]"},
  };
  for (const Case& c : cases) {
    // Starts at min when it is positive and at 0 otherwise, so the start lies inside every row's
    // range and direct succeeds.
    double start = c.min > 0 ? c.min : 0;
    SliderWidget widget = direct(c.min, c.max, c.step, c.is_integer, start);
    Result<void> result = widget.set_value(c.input);
    if (c.result) {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
      EXPECT_EQ(widget.get_value().diagnostic(), WidgetValue::number(*c.result).diagnostic()) << c.name;
    } else {
      ASSERT_FALSE(result.has_value()) << c.name;
      expect_error(result.error(), {Invalid, "value", c.message}, c.name);
      // A refused input leaves the starting value untouched.
      EXPECT_EQ(widget.get_value().diagnostic(), WidgetValue::number(start).diagnostic()) << c.name;
    }
  }
}

TEST(SliderWidgetTest, ValidateValue) {
  struct Case {
    WidgetValue input;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {WidgetValue::number(13.4), ""},
      {WidgetValue::number(8), ""},
      {WidgetValue::number(72), ""},
      {WidgetValue::number(73), "value 73 is outside range [8, 72]"},
      {WidgetValue::number(7.5), "value 7.5 is outside range [8, 72]"},
      {WidgetValue::number(-INF), "value -inf is outside range [8, 72]"},
      {WidgetValue::number(NaN), "value NaN is outside range [8, 72]"},
      {WidgetValue::string("abc"), "slider requires numeric value"},
      {WidgetValue::list({}), "slider requires numeric value"},
  };
  SliderWidget widget = direct(8, 72, 1, false, 14);
  for (const Case& c : cases) {
    Result<void> result = widget.validate_value(c.input);
    if (c.message.empty()) {
      EXPECT_TRUE(result.has_value()) << c.input.diagnostic();
    } else {
      ASSERT_FALSE(result.has_value()) << c.input.diagnostic();
      expect_error(result.error(), {Invalid, "value", c.message}, c.input.diagnostic());
    }
    EXPECT_EQ(widget.get_value().diagnostic(), "Number(14.0)");
  }
}

// Numbers render with a decimal part, precision is 0 for an integer slider, and the config string
// shows the stored 14 without one.
TEST(SliderWidgetTest, RenderDataOfAnIntegerSlider) {
  auto widget = make({{"min", 8.0}, {"max", 72.0}, {"step", 1.0}, {"type", "int"}}, WidgetValue::number(14));
  ASSERT_TRUE(widget.has_value());
  EXPECT_EQ(render_text(*widget),
            "{\n"
            "  \"slider\": {\n"
            "    \"current_value\": 14.0,\n"
            "    \"is_integer\": true,\n"
            "    \"max\": 72.0,\n"
            "    \"min\": 8.0,\n"
            "    \"precision\": 0,\n"
            "    \"step\": 1.0\n"
            "  }\n"
            "}");
  EXPECT_EQ(widget->to_config_string(), "14");
}

// An infinite max is written as null, and a step of 0.5 gives precision 1.
TEST(SliderWidgetTest, RenderDataOfAnUnboundedSliderWritesNull) {
  SliderWidget widget = direct(0, INF, 0.5, false, 2.5);
  nlohmann::json record = widget.render_data().at("slider");
  EXPECT_TRUE(record.at("max").is_null());
  EXPECT_EQ(json::to_pretty_string(record),
            "{\n"
            "  \"current_value\": 2.5,\n"
            "  \"is_integer\": false,\n"
            "  \"max\": null,\n"
            "  \"min\": 0.0,\n"
            "  \"precision\": 1,\n"
            "  \"step\": 0.5\n"
            "}");
}

// Precision counts fraction digits in the step's plain text and is stored unsigned, so the JSON
// number must be unsigned; an integer slider gives 0 even for step 0.5.
TEST(SliderWidgetTest, Precision) {
  struct Case {
    double step;
    bool is_integer;
    unsigned precision;
  };
  const Case cases[] = {
      {0.05, false, 2}, {1.0, false, 0}, {0.1, false, 1}, {1e-7, false, 7},
      {2.5, false, 1},  {0.5, true, 0},  {100, false, 0}, {0.125, false, 3},
  };
  for (const Case& c : cases) {
    // The range 0 to 1000 starting at 0 lets every step in the table build.
    SliderWidget widget = direct(0, 1000, c.step, c.is_integer, 0);
    nlohmann::json record = widget.render_data().at("slider");
    ASSERT_TRUE(record.at("precision").is_number_unsigned()) << c.step;
    EXPECT_EQ(record.at("precision").get<unsigned>(), c.precision) << c.step;
    EXPECT_EQ(record.at("is_integer").get<bool>(), c.is_integer) << c.step;
  }
}

// A set that lands on the starting value does not count as a change. 20 then counts as one until
// reset restores 14.
TEST(SliderWidgetTest, ChangeAndResetThroughTheInterface) {
  auto built = make({{"min", 8.0}, {"max", 72.0}, {"step", 1.0}, {"type", "int"}}, WidgetValue::number(14));
  ASSERT_TRUE(built.has_value());
  std::unique_ptr<traits::Widget> widget = std::make_unique<SliderWidget>(std::move(*built));
  EXPECT_FALSE(widget->has_changed());
  ASSERT_TRUE(widget->set_value(WidgetValue::number(14.2)).has_value());
  EXPECT_FALSE(widget->has_changed());  // snapped back onto the starting value
  ASSERT_TRUE(widget->set_value(WidgetValue::number(20)).has_value());
  EXPECT_TRUE(widget->has_changed());
  EXPECT_EQ(widget->to_config_string(), "20");
  EXPECT_EQ(widget->render_data().at("slider").at("current_value").get<double>(), 20.0);
  ASSERT_TRUE(widget->reset().has_value());
  EXPECT_FALSE(widget->has_changed());
  EXPECT_EQ(widget->get_value().diagnostic(), "Number(14.0)");
  // The label checked here comes from the configuration built by make.
  EXPECT_EQ(widget->config().label, "Font Size");
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::slider
