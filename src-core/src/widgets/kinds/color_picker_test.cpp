/*
 * Widget-level tests build ColorPickerWidget through from_annotation with a fixed id and key. They
 * check how annotation parameters become the format and the alpha flag, how each format validates
 * text, how set_value, reset and has_changed track the initial value, and what render_data emits.
 * Each table row carries an optional expected failure, and a row that fails as expected is not
 * inspected further. The last tests drive the widget through the Widget interface and through the
 * route a configuration line takes: the decorator parser, then WidgetFactory::parse_config_value,
 * then the widget.
 */
#include "dialsmith_core/widgets/kinds/color_picker.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/widgets/factory.h"

namespace dialsmith_core::widgets::implementations::color_picker {
namespace {

using test_support::expect_error;
using test_support::expect_outcome;
using test_support::ExpectedError;
using test_support::Invalid;
using traits::WidgetValue;

// insert_or_assign lets a later pair with the same name replace an earlier one; the ui type is
// always color_picker.
ast::Annotation annotation(std::vector<std::pair<std::string, ast::ParamValue>> params) {
  ast::Annotation result{ast::UiType::from("color_picker"), {}};
  for (auto& [name, value] : params) result.params.insert_or_assign(name, std::move(value));
  return result;
}

// Every widget shares this key, from which the tests expect the label "Colors › Background".
Result<ColorPickerWidget> make(std::vector<std::pair<std::string, ast::ParamValue>> params, WidgetValue value) {
  return ColorPickerWidget::from_annotation("colors_background", "config.colors.background",
                                            annotation(std::move(params)), std::move(value));
}

// Expected whenever an eight-digit hex value reaches a widget whose alpha flag is off.
const ExpectedError kAlphaOff{Invalid, "color", "alpha channel not enabled for this color picker"};

// format and alpha_enabled default to what a bare annotation gives. Failing rows leave them as {}
// because those fields are never read. One row keeps alpha on for an rgb widget even though only
// the hex check reads it.
TEST(ColorPickerWidget, ConstructionReadsFormatAndAlphaAndChecksTheValue) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    WidgetValue value;
    ColorFormat format = ColorFormat::Hex;  // when built
    bool alpha_enabled = false;
    // nullopt means the widget must build and is then inspected.
    std::optional<ExpectedError> failure = std::nullopt;
  };
  const Case cases[] = {
      {"no parameters: hex without alpha", {}, WidgetValue::string("#1e1e2e")},
      {"no parameters rejects an alpha pair", {}, WidgetValue::string("#1e1e2e80"), {}, {}, kAlphaOff},
      {"boolean alpha", {{"alpha", true}}, WidgetValue::string("#1e1e2e80"), ColorFormat::Hex, true},
      {"alpha false", {{"alpha", false}}, WidgetValue::string("#1e1e2e80"), {}, {}, kAlphaOff},
      {"alpha as text is off", {{"alpha", "true"}}, WidgetValue::string("#1e1e2e80"), {}, {}, kAlphaOff},
      {"alpha as number is off", {{"alpha", 1.0}}, WidgetValue::string("#1e1e2e80"), {}, {}, kAlphaOff},
      {"format is lowercased", {{"format", "RGB"}}, WidgetValue::string("rgb(1, 2, 3)"), ColorFormat::Rgb},
      {"rgba", {{"format", "rgba"}}, WidgetValue::string("rgba(1, 2, 3, 0.5)"), ColorFormat::Rgba},
      {"hsl", {{"format", "Hsl"}}, WidgetValue::string("hsl(1, 2%, 3%)"), ColorFormat::Hsl},
      {"hsla", {{"format", "hsla"}}, WidgetValue::string("hsla(120, 50%, 50%, 0.3)"), ColorFormat::Hsla},
      {"unknown format is hex", {{"format", "cmyk"}}, WidgetValue::string("#000000"), ColorFormat::Hex},
      {"format as number is hex", {{"format", 1.0}}, WidgetValue::string("#000000"), ColorFormat::Hex},
      {"alpha kept outside hex", {{"format", "rgb"}, {"alpha", true}}, WidgetValue::string("rgb(0, 0, 0)"),
       ColorFormat::Rgb, true},
      {"rgb checks the frame only", {{"format", "rgb"}}, WidgetValue::string("rgb(300, x)"), ColorFormat::Rgb},
      {"hex value for an rgb widget",
       {{"format", "rgb"}},
       WidgetValue::string("#ff0000"),
       {},
       {},
       ExpectedError{Invalid, "color", "RGB colors must be in format rgb(r, g, b)"}},
      {"hsl value for an hsla widget",
       {{"format", "hsla"}},
       WidgetValue::string("hsl(120, 50%, 50%)"),
       {},
       {},
       ExpectedError{Invalid, "color", "HSLA colors must be in format hsla(h, s%, l%, a)"}},
      {"number value",
       {},
       WidgetValue::number(14),
       {},
       {},
       ExpectedError{Invalid, "current_value", "color picker requires string value"}},
      {"color value is not a string",
       {},
       WidgetValue::color("#ffffff"),
       {},
       {},
       ExpectedError{Invalid, "current_value", "color picker requires string value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    Result<ColorPickerWidget> widget = make(c.params, c.value);
    // The checks on the built widget run only when expect_outcome returns true; rows that carry a
    // failure stop here.
    if (!expect_outcome(widget, c.failure)) continue;
    EXPECT_EQ(widget->format(), c.format);
    EXPECT_EQ(widget->alpha_enabled(), c.alpha_enabled);
    // The value must come back exactly as given, not normalized.
    EXPECT_EQ(widget->get_value(), c.value);
    EXPECT_EQ(widget->config().key, "config.colors.background");
    EXPECT_EQ(widget->config().label, "Colors \u203a Background");
    // A freshly built widget counts as unchanged.
    EXPECT_FALSE(widget->has_changed());
  }
}

// Each row runs the text through validate_color_string and through validate_value and requires the
// same outcome. This shows the string wrapper adds no check of its own beyond the non-string case.
TEST(ColorPickerWidget, ValidateColorStringPerFormat) {
  struct Case {
    ColorFormat format;
    bool alpha_enabled;
    std::string_view text;
    std::string_view message;  // empty: accepted
  };
  constexpr std::string_view kStart = "hex colors must start with #";
  constexpr std::string_view kLength = "hex colors must be 6 or 8 characters after #";
  constexpr std::string_view kDigits = "hex colors must contain only hexadecimal characters";
  constexpr std::string_view kAlpha = "alpha channel not enabled for this color picker";
  constexpr std::string_view kRgb = "RGB colors must be in format rgb(r, g, b)";
  constexpr std::string_view kRgba = "RGBA colors must be in format rgba(r, g, b, a)";
  constexpr std::string_view kHsl = "HSL colors must be in format hsl(h, s%, l%)";
  constexpr std::string_view kHsla = "HSLA colors must be in format hsla(h, s%, l%, a)";
  const Case cases[] = {
      {ColorFormat::Hex, false, "#1e1e2e", ""},
      {ColorFormat::Hex, false, "#ABCDEF", ""},
      {ColorFormat::Hex, true, "#abcdef12", ""},
      {ColorFormat::Hex, true, "#abcdef", ""},
      {ColorFormat::Hex, false, "", kStart},
      {ColorFormat::Hex, false, "ff0000", kStart},
      {ColorFormat::Hex, false, " #ff0000", kStart},
      {ColorFormat::Hex, false, "#", kLength},
      {ColorFormat::Hex, false, "#abc", kLength},
      {ColorFormat::Hex, false, "#abcdef1", kLength},
      {ColorFormat::Hex, true, "#abcdef123", kLength},
      {ColorFormat::Hex, false, "#ab", kLength},
      {ColorFormat::Hex, false, "#12345g", kDigits},
      {ColorFormat::Hex, false, "##12345", kDigits},
      {ColorFormat::Hex, false, "#\xc3\xa9\xc3\xa9\xc3\xa9", kDigits},  // six bytes, three characters
      {ColorFormat::Hex, false, "#abcdefgh", kDigits},  // characters are checked before the alpha flag
      {ColorFormat::Hex, false, "#1e1e2e80", kAlpha},
      {ColorFormat::Rgb, false, "rgb(1, 2, 3)", ""},
      {ColorFormat::Rgb, false, "rgb(300, x)", ""},
      {ColorFormat::Rgb, false, "rgb()", ""},
      {ColorFormat::Rgb, false, "RGB(1, 2, 3)", kRgb},
      {ColorFormat::Rgb, false, "rgb(1, 2, 3", kRgb},
      {ColorFormat::Rgb, false, "rgb(", kRgb},
      {ColorFormat::Rgb, false, "rgba(1, 2, 3, 1)", kRgb},
      {ColorFormat::Rgb, true, "#ff0000", kRgb},
      {ColorFormat::Rgba, false, "rgba(1, 2, 3, 0.5)", ""},
      {ColorFormat::Rgba, false, "rgb(1, 2, 3)", kRgba},
      {ColorFormat::Hsl, false, "hsl(1, 2%, 3%)", ""},
      {ColorFormat::Hsl, false, "hsla(1, 2%, 3%, 1)", kHsl},
      {ColorFormat::Hsl, false, "hsl(1, 2%, 3%) ", kHsl},
      {ColorFormat::Hsla, false, "hsla(120, 50%, 50%, 0.3)", ""},
      {ColorFormat::Hsla, false, "hsl(120, 50%, 50%)", kHsla},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // The smallest value each format accepts, indexed by ColorFormat.
    constexpr std::string_view kAccepted[] = {"#000000", "rgb()", "rgba()", "hsl()", "hsla()"};
    // new_ validates the initial value, so each widget starts from the minimal text its own format
    // accepts. For hex, "#000000" passes whatever the alpha flag is.
    traits::WidgetConfig config;
    // The array order must match the enumerator values of ColorFormat for this cast to pick the
    // right starting text.
    config.current_value = WidgetValue::string(std::string(kAccepted[static_cast<int>(c.format)]));
    Result<ColorPickerWidget> widget = ColorPickerWidget::new_(std::move(config), c.format, c.alpha_enabled);
    ASSERT_TRUE(widget.has_value()) << widget.error().message();

    Result<void> result = widget->validate_color_string(c.text);
    Result<void> through_value = widget->validate_value(WidgetValue::string(std::string(c.text)));
    if (c.message.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error().message();
      EXPECT_TRUE(through_value.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      expect_error(result.error(), {Invalid, "color", std::string(c.message)});
      ASSERT_FALSE(through_value.has_value());
      // Both paths must fail with an identical error, field name included.
      EXPECT_EQ(through_value.error(), result.error());
    }
  }
}

// validate_value must leave the stored value alone. A failing set_value must leave both the value
// and has_changed as they were, and a successful one must be written back by to_config_string in
// double quotes. Upper-case hex passes.
TEST(ColorPickerWidget, SetValueAcceptsOnlyValidTextAndKeepsTheValueOnFailure) {
  struct Case {
    WidgetValue input;
    std::optional<ExpectedError> failure;
  };
  const Case cases[] = {
      {WidgetValue::string("#ffffff"), std::nullopt},
      {WidgetValue::string("#FFFFFF"), std::nullopt},
      {WidgetValue::string("#000000"), std::nullopt},
      {WidgetValue::string("#ffffff80"), kAlphaOff},
      {WidgetValue::string("white"), ExpectedError{Invalid, "color", "hex colors must start with #"}},
      {WidgetValue::number(1), ExpectedError{Invalid, "value", "color picker requires string value"}},
      {WidgetValue::color("#ffffff"), ExpectedError{Invalid, "value", "color picker requires string value"}},
      {WidgetValue::boolean(true), ExpectedError{Invalid, "value", "color picker requires string value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.diagnostic());
    Result<ColorPickerWidget> widget = make({}, WidgetValue::string("#000000"));
    ASSERT_TRUE(widget.has_value());

    Result<void> checked = widget->validate_value(c.input);
    EXPECT_EQ(widget->get_value(), WidgetValue::string("#000000")) << "validate_value stores nothing";
    Result<void> set = widget->set_value(c.input);
    if (c.failure) {
      ASSERT_FALSE(set.has_value());
      expect_error(set.error(), *c.failure);
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), set.error());
      EXPECT_EQ(widget->get_value(), WidgetValue::string("#000000"));
      EXPECT_FALSE(widget->has_changed());
    } else {
      EXPECT_TRUE(set.has_value()) << set.error().message();
      EXPECT_TRUE(checked.has_value());
      EXPECT_EQ(widget->get_value(), c.input);
      // None of these accepted inputs contains a character that would need escaping, so plain
      // quoting is the whole expected form.
      EXPECT_EQ(widget->to_config_string(), "\"" + *c.input.as_string() + "\"");
    }
  }
}

// has_changed compares against the initial value rather than recording that set_value ran. Setting
// "rgb(0, 0, 0)" again after the reset still reads as unchanged.
TEST(ColorPickerWidget, ResetReturnsToTheInitialValue) {
  Result<ColorPickerWidget> widget = make({{"format", "rgb"}}, WidgetValue::string("rgb(0, 0, 0)"));
  ASSERT_TRUE(widget.has_value());
  EXPECT_FALSE(widget->has_changed());
  ASSERT_TRUE(widget->set_value(WidgetValue::string("rgb(255, 255, 255)")).has_value());
  EXPECT_TRUE(widget->has_changed());
  // The stored text stays in rgb form, while the decoded hex is lowercase.
  EXPECT_EQ(widget->parse_current_color()->hex, "#ffffff");
  ASSERT_TRUE(widget->reset().has_value());
  EXPECT_FALSE(widget->has_changed());
  EXPECT_EQ(widget->get_value(), WidgetValue::string("rgb(0, 0, 0)"));
  // Setting the initial text again is no change.
  ASSERT_TRUE(widget->set_value(WidgetValue::string("rgb(0, 0, 0)")).has_value());
  EXPECT_FALSE(widget->has_changed());
}

// Output is pretty-printed with sorted keys; alpha appears widened to double (128/255 as a float,
// and 0.1f), and NaN appears as null. alpha_enabled only reports the flag, since the rgba and hsla
// widgets decode alpha with it off. An undecodable value still passes the frame check, so the
// widget builds and parsed_color is null.
TEST(ColorPickerWidget, RenderDataPrintsSortedWithExactNumberForms) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    std::string_view value;
    std::string_view json;
  };
  const Case cases[] = {
      {"hex, letter case kept",
       {},
       "#FF8000",
       R"json({
  "alpha_enabled": false,
  "current_value": "#FF8000",
  "format": "hex",
  "parsed_color": {
    "a": 1.0,
    "b": 0,
    "g": 128,
    "hex": "#FF8000",
    "r": 255
  }
})json"},
      {"hex with alpha byte 128",
       {{"alpha", true}},
       "#ff000080",
       R"json({
  "alpha_enabled": true,
  "current_value": "#ff000080",
  "format": "hex",
  "parsed_color": {
    "a": 0.501960813999176,
    "b": 0,
    "g": 0,
    "hex": "#ff000080",
    "r": 255
  }
})json"},
      {"rgba alpha widened from single precision",
       {{"format", "rgba"}},
       "rgba(255, 0, 0, 0.1)",
       R"json({
  "alpha_enabled": false,
  "current_value": "rgba(255, 0, 0, 0.1)",
  "format": "rgba",
  "parsed_color": {
    "a": 0.10000000149011612,
    "b": 0,
    "g": 0,
    "hex": "#ff000019",
    "r": 255
  }
})json"},
      {"rgba alpha not a number",
       {{"format", "rgba"}},
       "rgba(0, 0, 0, NaN)",
       R"json({
  "alpha_enabled": false,
  "current_value": "rgba(0, 0, 0, NaN)",
  "format": "rgba",
  "parsed_color": {
    "a": null,
    "b": 0,
    "g": 0,
    "hex": "#00000000",
    "r": 0
  }
})json"},
      {"undecodable value keeps the key",
       {{"format", "rgb"}},
       "rgb(300, x)",
       R"json({
  "alpha_enabled": false,
  "current_value": "rgb(300, x)",
  "format": "rgb",
  "parsed_color": null
})json"},
      {"hsla decodes with its alpha",
       {{"format", "hsla"}},
       "hsla(120, 50%, 50%, 0.5)",
       R"json({
  "alpha_enabled": false,
  "current_value": "hsla(120, 50%, 50%, 0.5)",
  "format": "hsla",
  "parsed_color": {
    "a": 0.5,
    "b": 64,
    "g": 191,
    "hex": "#40bf407f",
    "r": 64
  }
})json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    Result<ColorPickerWidget> widget = make(c.params, WidgetValue::string(std::string(c.value)));
    ASSERT_TRUE(widget.has_value()) << widget.error().message();
    traits::RenderData data = widget->render_data();
    ASSERT_EQ(data.size(), 1u);
    ASSERT_TRUE(data.contains("color_picker"));
    EXPECT_EQ(json::to_pretty_string(data.at("color_picker")), c.json);
  }
}

// Through a base-class pointer the widget behaves the same. Hex text for an hsl widget fails the
// frame check inside set_value.
TEST(ColorPickerWidget, WorksThroughTheWidgetInterface) {
  Result<ColorPickerWidget> built = make({{"format", "hsl"}}, WidgetValue::string("hsl(210, 50%, 40%)"));
  ASSERT_TRUE(built.has_value());
  std::unique_ptr<traits::Widget> widget = std::make_unique<ColorPickerWidget>(std::move(*built));
  EXPECT_EQ(widget->to_config_string(), "\"hsl(210, 50%, 40%)\"");
  EXPECT_EQ(widget->render_data().at("color_picker")["parsed_color"]["hex"], "#336699");
  EXPECT_FALSE(widget->set_value(WidgetValue::string("#336699")).has_value());
}

// The value text of the file reaches the widget as text only when the
// decorator says type=color; otherwise it is read as a number and fails first.
TEST(ColorPickerWidget, FromAConfigurationLine) {
  struct Case {
    std::string_view decorator;
    std::optional<std::string> failure;  // message of the failure before any widget is made
  };
  const Case cases[] = {
      {R"(-- @ui: color_picker(format="hex", alpha=false) type=color)", std::nullopt},
      {"-- @ui:color_picker()", "Invalid parameter value for 'value': cannot parse '\"#333333\"' as number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.decorator));
    Result<ast::Annotation> annotation = parser::parse_decorator_line(c.decorator);
    ASSERT_TRUE(annotation.has_value()) << annotation.error().message();
    // Both rows parse the same quoted text; only the decorator differs.
    Result<WidgetValue> value = factory::WidgetFactory::parse_config_value("\"#333333\"", *annotation);
    if (c.failure) {
      ASSERT_FALSE(value.has_value());
      EXPECT_EQ(value.error().message(), *c.failure);
      continue;
    }
    ASSERT_TRUE(value.has_value()) << value.error().message();
    Result<ColorPickerWidget> widget =
        ColorPickerWidget::from_annotation("widget-colors-background", "config.colors.background", *annotation, *value);
    ASSERT_TRUE(widget.has_value()) << widget.error().message();
    EXPECT_EQ(widget->get_value(), WidgetValue::string("#333333"));
    // The quotes from the file are gone from the stored value, and the hex decodes with its text
    // unchanged.
    EXPECT_EQ(widget->parse_current_color()->hex, "#333333");
  }
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::color_picker
