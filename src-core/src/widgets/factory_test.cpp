/*
 * Tests the factory's value conversion, its id derivation and the builder. parse_config_value is
 * driven by tables of value text and "type" parameter. Each case gives either the expected
 * WidgetValue or the exact error message, on top of a slider annotation. The builder tests use the
 * process-wide registry, which SetUpTestSuite fills with the core widgets when it is empty. They
 * build entries by parsing real decorator lines and check id order, replacement of repeated ids,
 * and that failures leave earlier widgets in place.
 */
#include "dialsmith_core/widgets/factory.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialsmith_core/widgets/kinds/core.h"
#include "test_support.h"

namespace dialsmith_core::widgets::factory {
namespace {

using traits::WidgetValue;

// Builds a slider annotation whose only parameter is the given "type", or with no parameters when
// type is absent. With no type, the conversion falls back to the registry's default for sliders.
ast::Annotation with_type(std::optional<ast::ParamValue> type) {
  ast::Annotation annotation{ast::UiType(ast::UiType::Kind::Slider), {}};
  if (type) annotation.params.insert_or_assign("type", *type);
  return annotation;
}

TEST(ParseConfigValueTest, ConvertsByTheTypeParameter) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    std::optional<ast::ParamValue> type;  // absent: no "type" parameter
    std::optional<WidgetValue> value;     // absent: fails with `error`
    // Defaults to nullptr so that success cases can leave it out.
    const char* error = nullptr;
  };
  // The table walks each branch of parse_config_value. It covers trimming, including no-break and
  // ideographic spaces, and decimal forms with signs, exponents and leading zeros. It covers
  // infinities, and exponents that saturate to infinity or zero. It covers expressions kept as
  // text and the 64-bit integer limits on both sides: 9223372036854775807 is accepted and
  // 9223372036854775808 is rejected.
  const Case cases[] = {
      // No type: read as a number.
      {"14", std::nullopt, WidgetValue::number(14)},
      {"0.85", std::nullopt, WidgetValue::number(0.85)},
      {"  -2.5e3\t", std::nullopt, WidgetValue::number(-2500)},
      {"\"Dark\"", std::nullopt, std::nullopt, "cannot parse '\"Dark\"' as number"},
      {"14", 1.0, WidgetValue::number(14)},  // a non-text type counts as absent
      // float / number
      {".5", "float", WidgetValue::number(0.5)},
      {"5.", "float", WidgetValue::number(5)},
      {"+3", "number", WidgetValue::number(3)},
      {"1E-2", "float", WidgetValue::number(0.01)},
      {"1e+5", "float", WidgetValue::number(1e5)},
      {"007", "float", WidgetValue::number(7)},
      {"inf", "float", WidgetValue::number(inf)},
      {"-Infinity", "float", WidgetValue::number(-inf)},
      {"INF", "float", WidgetValue::number(inf)},
      {"1e400", "float", WidgetValue::number(inf)},
      {"-1e400", "float", WidgetValue::number(-inf)},
      {"0.00001e-400", "float", WidgetValue::number(0)},
      {"0e999", "float", WidgetValue::number(0)},
      {"1e-310", "float", WidgetValue::number(1e-310)},
      {"1e99999999999999999999", "float", WidgetValue::number(inf)},
      {"wezterm.font(\"Fira Code\")", "float", WidgetValue::string("wezterm.font(\"Fira Code\")")},
      {"\"a(b)\"", "float", std::nullopt, "cannot parse '\"a(b)\"' as number"},
      {"", "float", std::nullopt, "cannot parse '' as number"},
      {" \u00a0 ", "float", std::nullopt, "cannot parse '' as number"},
      {".", "float", std::nullopt, "cannot parse '.' as number"},
      {"-", "float", std::nullopt, "cannot parse '-' as number"},
      {"1e", "float", std::nullopt, "cannot parse '1e' as number"},
      {"e5", "float", std::nullopt, "cannot parse 'e5' as number"},
      {"++1", "float", std::nullopt, "cannot parse '++1' as number"},
      {"1.5.2", "float", std::nullopt, "cannot parse '1.5.2' as number"},
      {"1_000", "float", std::nullopt, "cannot parse '1_000' as number"},
      {"0x10", "float", std::nullopt, "cannot parse '0x10' as number"},
      {"infin", "float", std::nullopt, "cannot parse 'infin' as number"},
      {"14 + 1", "float", std::nullopt, "cannot parse '14 + 1' as number"},
      // int / integer
      {"14", "int", WidgetValue::number(14)},
      {"  14  ", "int", WidgetValue::number(14)},
      {"\u300014\u00a0", "int", WidgetValue::number(14)},
      {"+7", "integer", WidgetValue::number(7)},
      {"-7", "int", WidgetValue::number(-7)},
      {"9223372036854775807", "int", WidgetValue::number(9223372036854775807.0)},
      {"-9223372036854775808", "int", WidgetValue::number(-9223372036854775808.0)},
      {"math.floor(2.5)", "int", WidgetValue::string("math.floor(2.5)")},
      {"1.5", "int", std::nullopt, "cannot parse '1.5' as integer"},
      {"-", "int", std::nullopt, "cannot parse '-' as integer"},
      {"+-5", "int", std::nullopt, "cannot parse '+-5' as integer"},
      {"1e3", "int", std::nullopt, "cannot parse '1e3' as integer"},
      {"", "int", std::nullopt, "cannot parse '' as integer"},
      {"9223372036854775808", "int", std::nullopt, "cannot parse '9223372036854775808' as integer"},
      {"12345678901234567890", "int", std::nullopt, "cannot parse '12345678901234567890' as integer"},
      {"\"(\"", "int", std::nullopt, "cannot parse '\"(\"' as integer"},
      // bool / boolean
      {"True", "bool", WidgetValue::boolean(true)},
      {" FALSE ", "boolean", WidgetValue::boolean(false)},
      {"yes", "bool", std::nullopt, "cannot parse 'yes' as boolean"},
      {"TRUEx", "bool", std::nullopt, "cannot parse 'TRUEx' as boolean"},
      {"", "bool", std::nullopt, "cannot parse '' as boolean"},
      // Anything else: text, outer double quotes removed.
      {"\"Dark\"", "string", WidgetValue::string("Dark")},
      {"Dark", "string", WidgetValue::string("Dark")},
      {"\"\"", "string", WidgetValue::string("")},
      {"\"", "string", WidgetValue::string("\"")},
      {"'x", "text", WidgetValue::string("'x")},
      {"\"a\" .. b", "text", WidgetValue::string("\"a\" .. b")},
      {"\"#ff0000\"", "color", WidgetValue::string("#ff0000")},
      {" 14 ", "Int", WidgetValue::string("14")},  // type names are case-sensitive
  };
  for (const Case& c : cases) {
    // The trace shows the type as its text, "non-text" for a parameter that is not a string, or
    // "absent".
    SCOPED_TRACE(std::string("text '") + c.text + "', type " +
                 (c.type ? (c.type->as_string() ? *c.type->as_string() : "non-text") : "absent"));
    auto value = WidgetFactory::parse_config_value(c.text, with_type(c.type));
    if (c.value) {
      ASSERT_TRUE(value.has_value()) << value.error().message();
      // On a mismatch, the value's diagnostic() text is printed.
      EXPECT_EQ(*value, *c.value) << value->diagnostic();
      // EXPECT_EQ treats 0 and -0 as equal, so for an expected zero the sign bit is compared
      // separately. The underflow cases "0.00001e-400" and "0e999" must give +0.
      if (c.value->as_number() && *c.value->as_number() == 0) {
        EXPECT_EQ(std::signbit(*value->as_number()), std::signbit(*c.value->as_number()));
      }
    } else {
      // A failure must be exactly invalid_parameter("value", ...), quoting the text after trimming
      // and literal truncation.
      ASSERT_FALSE(value.has_value()) << value->diagnostic();
      EXPECT_EQ(value.error(), DialsmithError::invalid_parameter("value", c.error));
    }
  }
}

// A value that is one Lua literal is read from the literal alone, whatever
// follows it; a string literal gives the text Lua reads from it.
TEST(ParseConfigValueTest, ReadsALiteralWithoutWhatFollowsIt) {
  struct Case {
    const char* text;
    const char* type;
    std::optional<WidgetValue> value;  // absent: fails with `error`
    const char* error = nullptr;
  };
  // The cases cover commas, semicolons, line comments and block comments after a literal. They
  // cover single-quoted, double-quoted and long-bracket strings with their escapes decoded, and a
  // number literal under a text type kept as its digits. The last three are texts the literal
  // reader does not take as one literal, such as "0x10," or "13, 14". These are converted and
  // reported whole.
  const Case cases[] = {
      {"13,", "float", WidgetValue::number(13)},
      {"13 -- points", "int", WidgetValue::number(13)},
      {"-0.5; -- a comment, with a comma", "float", WidgetValue::number(-0.5)},
      {"1.15, --[[ block ]]", "number", WidgetValue::number(1.15)},
      {"true,", "bool", WidgetValue::boolean(true)},
      {"false -- off", "boolean", WidgetValue::boolean(false)},
      {"'Dracula'", "string", WidgetValue::string("Dracula")},
      {"'Dracula', -- the scheme", "string", WidgetValue::string("Dracula")},
      {"\"Tokyo Night\", -- night", "string", WidgetValue::string("Tokyo Night")},
      {"[[Tokyo Night]],", "string", WidgetValue::string("Tokyo Night")},
      {"[==[a]]b]==]", "text", WidgetValue::string("a]]b")},
      {"\"#ff0000\"; -- red", "color", WidgetValue::string("#ff0000")},
      {"\"a\\nb\"", "string", WidgetValue::string("a\nb")},
      {"'say \\'hi\\''", "string", WidgetValue::string("say 'hi'")},
      {"\"C:\\\\fonts\\065\"", "string", WidgetValue::string("C:\\fontsA")},
      {"13,", "string", WidgetValue::string("13")},
      // The conversion of the literal itself is unchanged.
      {"'14',", "float", std::nullopt, "cannot parse ''14'' as number"},
      {"13.5, -- half", "int", std::nullopt, "cannot parse '13.5' as integer"},
      {"'true'", "bool", std::nullopt, "cannot parse ''true'' as boolean"},
      // Not one literal: converted as before.
      {"0x10,", "float", std::nullopt, "cannot parse '0x10,' as number"},
      {"13, 14", "float", std::nullopt, "cannot parse '13, 14' as number"},
      {"'open", "string", WidgetValue::string("'open")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "', type " + c.type);
    // Each case's type is passed as a string "type" parameter.
    auto value = WidgetFactory::parse_config_value(c.text, with_type(ast::ParamValue(c.type)));
    if (c.value) {
      ASSERT_TRUE(value.has_value()) << value.error().message();
      EXPECT_EQ(*value, *c.value) << value->diagnostic();
    } else {
      ASSERT_FALSE(value.has_value()) << value->diagnostic();
      EXPECT_EQ(value.error(), DialsmithError::invalid_parameter("value", c.error));
    }
  }
}

// NaN gets its own test because NaN never equals itself, so a table compared with EXPECT_EQ could
// not match it. Every spelling, signed or not and in any case, must give a NaN number.
TEST(ParseConfigValueTest, NanInAnyCase) {
  for (const char* text : {"nan", "NaN", "-NAN", "+nan"}) {
    auto value = WidgetFactory::parse_config_value(text, with_type(std::nullopt));
    ASSERT_TRUE(value.has_value()) << text;
    ASSERT_TRUE(value->is_number());
    EXPECT_TRUE(std::isnan(*value->as_number())) << text;
  }
}

TEST(GenerateWidgetIdTest, ReplacesConfigPrefixDotsAndUnderscores) {
  // "myconfig.x" and "configconfig." show the replacement is not tied to the start of the key.
  // Keys without "config." only have dots and underscores changed, and spaces are left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"config.font_size", "widget-font-size"},
      {"config.colors.tab_bar", "widget-colors-tab-bar"},
      {"myconfig.x", "mywidget-x"},
      {"font_size", "font-size"},
      {"config.config.a", "widget-widget-a"},
      {"configconfig.", "configwidget-"},
      {"local size", "local size"},
      {"", ""},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(WidgetFactory::generate_widget_id(key), id) << key;
}

class WidgetBuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The registry is shared by the whole test process, so the core widgets are registered only
    // when it holds none.
    if (registry::GLOBAL_REGISTRY().registered_types().value().empty()) {
      ASSERT_TRUE(implementations::register_core_widgets().has_value());
    }
  }

  // If the decorator does not parse, EXPECT_TRUE records the failure and a default annotation is
  // used so the test can carry on.
  static parser::ConfigEntry entry(std::string key, std::string value, std::string decorator) {
    auto annotation = parser::parse_decorator_line(decorator);
    EXPECT_TRUE(annotation.has_value()) << decorator;
    return parser::ConfigEntry{std::move(key), std::move(value), annotation.value_or(ast::Annotation{}),
                               std::move(decorator)};
  }

  // Returns -1 for a missing widget or a non-number value, so a comparison against a real value
  // fails clearly.
  static double number_of(const WidgetBuilder& builder, std::string_view id) {
    const traits::Widget* widget = builder.get_widget(id);
    return widget != nullptr && widget->get_value().as_number() ? *widget->get_value().as_number() : -1;
  }
};

TEST_F(WidgetBuilderTest, NewBuilderIsEmpty) {
  WidgetBuilder builder = WidgetBuilder::new_();
  EXPECT_TRUE(builder.widget_ids().empty());
  EXPECT_EQ(builder.get_widget("widget-font-size"), nullptr);
}

TEST_F(WidgetBuilderTest, AddsWidgetsInEntryOrderAndReplacesRepeatedIds) {
  // The first and third keys both map to "widget-font-size".
  const std::vector<parser::ConfigEntry> entries = {
      entry("config.font_size", "14", "-- @ui:slider(min=8, max=72)"),
      entry("config.color_scheme", "\"Dracula\"", "-- @ui:theme_selector() type=\"string\""),
      entry("config.font.size", "20", "-- @ui:slider(min=8, max=72)"),
  };
  WidgetBuilder builder = WidgetBuilder::new_();
  auto ids = builder.add_from_entries(entries);
  ASSERT_TRUE(ids.has_value()) << ids.error().message();
  // The returned ids keep the repeat, one per entry, while the builder holds one widget per id.
  EXPECT_EQ(*ids, (std::vector<std::string>{"widget-font-size", "widget-color-scheme", "widget-font-size"}));
  // The later widget replaced the earlier one in place.
  EXPECT_EQ(builder.widget_ids(), (std::vector<std::string>{"widget-font-size", "widget-color-scheme"}));
  // The value 20 and the key "config.font.size" show that the third entry's widget replaced the
  // first.
  EXPECT_EQ(number_of(builder, "widget-font-size"), 20);
  EXPECT_EQ(builder.get_widget("widget-font-size")->config().key, "config.font.size");
  ASSERT_NE(builder.get_widget("widget-color-scheme"), nullptr);
  // theme_selector with type="string" takes the double-quoted literal's content.
  EXPECT_EQ(builder.get_widget("widget-color-scheme")->get_value(), WidgetValue::string("Dracula"));
}

TEST_F(WidgetBuilderTest, FirstFailureIsReturnedAndEarlierWidgetsStay) {
  // Built directly rather than through entry(), giving a Select annotation with no parameters at
  // all. The registry rejects it for lacking the required options.
  ast::Annotation select_without_options{ast::UiType(ast::UiType::Kind::Select), {}};
  const std::vector<parser::ConfigEntry> entries = {
      entry("config.a", "10", "-- @ui:slider(min=8, max=72)"),
      entry("config.b", "11", "-- @ui:slider(min=8, max=72)"),
      parser::ConfigEntry{"config.c", "8", select_without_options, "-- @ui:select()"},
      entry("config.d", "12", "-- @ui:slider(min=8, max=72)"),
  };
  WidgetBuilder builder = WidgetBuilder::new_();
  auto ids = builder.add_from_entries(entries);
  ASSERT_FALSE(ids.has_value());
  EXPECT_EQ(ids.error().message(), "Missing required parameter: options (required by Select Dropdown widget)");
  // "config.d" is never reached, and the two widgets added before the failure are not removed.
  EXPECT_EQ(builder.widget_ids(), (std::vector<std::string>{"widget-a", "widget-b"}));
}

TEST_F(WidgetBuilderTest, FailedEntryLeavesTheBuilderUnchanged) {
  struct Case {
    parser::ConfigEntry entry;
    const char* message;
  };
  // One case fails in value conversion and the other in the registry lookup of an unregistered UI
  // type. Both must leave the first widget as it was.
  const Case cases[] = {
      {entry("config.font_size", "abc", "-- @ui:slider(min=8, max=72)"),
       "Invalid parameter value for 'value': cannot parse 'abc' as number"},
      {entry("config.font_size", "14", "-- @ui:theme_select(options=\"a\")"),
       "Config error: No widget registered for UI type: theme_select"},
  };
  WidgetBuilder builder = WidgetBuilder::new_();
  // Seeds the builder with a font size of 14, so each failing case can be checked against it.
  ASSERT_TRUE(builder.add_from_entry(entry("config.font_size", "14", "-- @ui:slider(min=8, max=72)")).has_value());
  for (const Case& c : cases) {
    auto id = builder.add_from_entry(c.entry);
    ASSERT_FALSE(id.has_value());
    EXPECT_EQ(id.error().message(), c.message);
    EXPECT_EQ(builder.widget_ids(), std::vector<std::string>{"widget-font-size"});
    EXPECT_EQ(number_of(builder, "widget-font-size"), 14);
  }
}

}  // namespace
}  // namespace dialsmith_core::widgets::factory
