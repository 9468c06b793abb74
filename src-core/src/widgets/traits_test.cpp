/*
 * Table-driven GoogleTest checks for WidgetValue and WidgetConfig. The helpers below build values
 * and slider annotations, so each test can list its cases as data and loop over them. On failure,
 * each loop prints the case's diagnostic form or its input key. Together the tests cover both text
 * renderings, equality, deep copying, label derivation from dotted keys, and reading common
 * parameters from an annotation.
 */
#include "dialsmith_core/widgets/traits.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace dialsmith_core::widgets::traits {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

WidgetValue str(std::string text) { return WidgetValue::string(std::move(text)); }
WidgetValue num(double number) { return WidgetValue::number(number); }
WidgetValue boolean(bool flag) { return WidgetValue::boolean(flag); }
WidgetValue color(std::string text) { return WidgetValue::color(std::move(text)); }
WidgetValue list(WidgetList items) { return WidgetValue::list(std::move(items)); }
// insert_or_assign means a repeated key keeps its last value. Entries are inserted in the order
// given, which the equality cases vary on purpose.
WidgetValue object(std::vector<std::pair<std::string, WidgetValue>> entries) {
  WidgetMap map;
  for (auto& [key, value] : entries) map.insert_or_assign(key, std::move(value));
  return WidgetValue::object(std::move(map));
}

// Every annotation built here has the Slider kind, so the tests below vary only the parameter map.
ast::Annotation annotation(std::vector<std::pair<std::string, ast::ParamValue>> params) {
  ast::Annotation result{ast::UiType(ast::UiType::Kind::Slider), {}};
  for (auto& [key, value] : params) result.params.insert_or_assign(key, std::move(value));
  return result;
}

TEST(WidgetValueTest, DiagnosticForm) {
  struct Case {
    WidgetValue value;
    std::string expected;
  };
  // The length-12 std::string constructor keeps the embedded NUL, which a C-string constructor
  // would cut off at "a\"b\\c\nd\te\r".
  const Case cases[] = {
      {num(14), "Number(14.0)"},
      {num(0.0), "Number(0.0)"},
      {num(-3), "Number(-3.0)"},
      {num(12.25), "Number(12.25)"},
      {num(1e16), "Number(1e16)"},
      {num(1.5e-5), "Number(1.5e-5)"},
      {num(NaN), "Number(NaN)"},
      {num(INF), "Number(inf)"},
      {num(-INF), "Number(-inf)"},
      {str("a"), "String(\"a\")"},
      {str("Fira Code"), "String(\"Fira Code\")"},
      {str(std::string("a\"b\\c\nd\te\r\0f", 12)), "String(\"a\\\"b\\\\c\\nd\\te\\r\\0f\")"},
      {str(std::string("x\x01y", 3)), "String(\"x\\u{1}y\")"},
      {str("it's"), "String(\"it's\")"},
      {color("#ff0000"), "Color(\"#ff0000\")"},
      {boolean(true), "Boolean(true)"},
      {boolean(false), "Boolean(false)"},
      {list({str("a"), num(2)}), "List([String(\"a\"), Number(2.0)])"},
      {list({}), "List([])"},
      {object({{"size", num(2)}}), "Object({\"size\": Number(2.0)})"},
      {object({}), "Object({})"},
      {object({{"a\"b", list({boolean(true)})}, {"c", object({})}}),
       "Object({\"a\\\"b\": List([Boolean(true)]), \"c\": Object({})})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.diagnostic(), c.expected);
}

// In the config string, integral numbers drop the ".0" (3.0 gives "3"), and -0.0 prints as "0".
// 1e-7 prints positionally as "0.0000001" rather than in exponent form. Strings are quoted without
// escaping, so an inner quote or newline passes through raw. Object keys appear unquoted.
TEST(WidgetValueTest, ConfigString) {
  struct Case {
    WidgetValue value;
    std::string expected;
  };
  const Case cases[] = {
      {num(3.0), "3"},
      {num(14), "14"},
      {num(2.5), "2.5"},
      {num(-0.0), "0"},
      {num(0.1), "0.1"},
      {num(-3.0), "-3"},
      {num(1e-7), "0.0000001"},
      {num(-0.5), "-0.5"},
      {num(NaN), "NaN"},
      {num(INF), "inf"},
      {num(-INF), "-inf"},
      {str("Fira Code"), "\"Fira Code\""},
      {str("a\"b"), "\"a\"b\""},
      {str("back\\slash\n"), "\"back\\slash\n\""},
      {str(""), "\"\""},
      {color("#fff"), "\"#fff\""},
      {boolean(true), "true"},
      {boolean(false), "false"},
      {list({str("a"), num(2)}), "[\"a\", 2]"},
      {list({}), "[]"},
      {list({list({num(1)}), list({})}), "[[1], []]"},
      {object({{"x", boolean(true)}}), "{x: true}"},
      {object({}), "{}"},
      {object({{"x", num(1)}, {"y", str("b")}}), "{x: 1, y: \"b\"}"},
  };
  // The diagnostic is streamed because str and color cases can render to the same config string,
  // such as "\"#fff\"".
  for (const Case& c : cases) EXPECT_EQ(c.value.to_config_string(), c.expected) << c.value.diagnostic();
}

// Numbers compare by IEEE rules: NaN is unequal to itself even inside a list, and 0.0 equals -0.0.
// The variant kind counts, so String and Color with the same text differ. Lists compare in order,
// while objects compare by key set and values regardless of insertion order.
TEST(WidgetValueTest, Equality) {
  struct Case {
    WidgetValue a;
    WidgetValue b;
    bool equal;
  };
  const Case cases[] = {
      {num(14), num(14), true},
      {num(14), num(14.5), false},
      {num(NaN), num(NaN), false},
      {num(0.0), num(-0.0), true},
      {num(INF), num(INF), true},
      {str("a"), str("a"), true},
      {str("a"), str("A"), false},
      {str("#fff"), color("#fff"), false},
      {color("#fff"), color("#fff"), true},
      {str("1"), num(1), false},
      {boolean(true), boolean(true), true},
      {boolean(true), boolean(false), false},
      {list({}), list({}), true},
      {list({num(1), str("a")}), list({num(1), str("a")}), true},
      {list({num(1), str("a")}), list({str("a"), num(1)}), false},
      {list({num(1)}), list({num(1), num(1)}), false},
      {list({num(NaN)}), list({num(NaN)}), false},
      {object({}), object({}), true},
      {object({{"a", num(1)}, {"b", num(2)}}), object({{"b", num(2)}, {"a", num(1)}}), true},
      {object({{"a", num(1)}}), object({{"a", num(2)}}), false},
      {object({{"a", num(1)}}), object({{"b", num(1)}}), false},
      {object({{"a", num(1)}}), object({{"a", num(1)}, {"b", num(2)}}), false},
      {object({{"a", num(1)}, {"b", num(2)}}), object({{"a", num(1)}}), false},
      {object({{"a", list({num(0.0)})}}), object({{"a", list({num(-0.0)})}}), true},
      {list({}), object({}), false},
  };
  // Both orders are checked so that the subset object cases prove the comparison is symmetric, not
  // just one-sided containment.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.diagnostic() << " vs " << c.b.diagnostic();
    EXPECT_EQ(c.b == c.a, c.equal) << c.b.diagnostic() << " vs " << c.a.diagnostic();
  }
}

// Editing the nested map through the copy must leave the original's text unchanged, showing that
// copying duplicates nested lists and maps.
TEST(WidgetValueTest, CopiesAreDeep) {
  WidgetValue original = list({object({{"k", str("v")}})});
  WidgetValue copy = original;
  // Reaches through the value variant: the outer list, then element 0's map.
  std::get<WidgetMap>(std::get<WidgetList>(copy.value)[0].value).insert_or_assign("k", str("changed"));
  EXPECT_EQ(original.diagnostic(), "List([Object({\"k\": String(\"v\")})])");
  EXPECT_FALSE(original == copy);
}

// Keys with a dot drop their first segment, whatever it is, and humanize each remaining segment,
// joined by " › ". Keys without a dot come back unchanged. An empty segment yields an empty word,
// so "config..x" starts with the separator. A leading digit is kept and the rest is lowercased
// ("1st Tab"). "ß" at a word start uppercases to "SS".
TEST(WidgetConfigTest, LabelFromKey) {
  struct Case {
    std::string key;
    std::string label;
  };
  const Case cases[] = {
      {"config.font_size", "Font Size"},
      {"config.colors.tab_bar", "Colors \u203A Tab Bar"},
      {"config.FONT_SIZE", "Font Size"},
      {"config.a__b", "A  B"},
      {"font_size", "font_size"},
      {"FONT_SIZE", "FONT_SIZE"},
      {"config.", ""},
      {"", ""},
      {"config..x", " \u203A X"},
      {"a.b.c.d", "B \u203A C \u203A D"},
      {"config._x_", " X "},
      {"wezterm.font_size", "Font Size"},
      {"config.\u00DFig", "SSig"},
      {"config.stra\u00DFE", "Stra\u00DFe"},
      {"config.\u00E9T\u00C9", "\u00C9t\u00E9"},
      {"config.\u01C6emal", "\u01C4emal"},
      {"config.1st_tab", "1st Tab"},
  };
  for (const Case& c : cases) {
    // Only the label is checked here, so an empty annotation and a zero value are enough.
    WidgetConfig config = WidgetConfig::from_annotation("id", c.key, annotation({}), num(0));
    EXPECT_EQ(config.label, c.label) << c.key;
  }
}

// Each underscore becomes exactly one space, and each word's first character is uppercased with
// the rest lowercased. The invalid byte 0xFF becomes U+FFFD rather than being dropped.
TEST(WidgetConfigTest, HumanizeKey) {
  struct Case {
    std::string part;
    std::string expected;
  };
  const Case cases[] = {
      {"font_size", "Font Size"},
      {"tab_bar", "Tab Bar"},
      {"", ""},
      {"_", " "},
      {"a__b", "A  B"},
      {"\u00DF", "SS"},
      {"x", "X"},
      {std::string("a\xFF", 2), "A\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(WidgetConfig::humanize_key(c.part), c.expected) << c.part;
}

// tooltip is set only from a string parameter. enabled changes only for a boolean parameter and
// otherwise stays true, so text "false" and 0.0 do not disable the widget.
TEST(WidgetConfigTest, FromAnnotationReadsCommonParameters) {
  struct Case {
    const char* name;
    ast::Annotation annotation;
    std::optional<std::string> tooltip;
    bool enabled;
  };
  const Case cases[] = {
      {"no parameters", annotation({}), std::nullopt, true},
      {"tooltip text", annotation({{"tooltip", "Font size in points"}}), "Font size in points", true},
      {"tooltip number", annotation({{"tooltip", 3.0}}), std::nullopt, true},
      {"tooltip list", annotation({{"tooltip", ast::ParamList{"a"}}}), std::nullopt, true},
      {"enabled false", annotation({{"enabled", false}}), std::nullopt, false},
      {"enabled true", annotation({{"enabled", true}}), std::nullopt, true},
      {"enabled text", annotation({{"enabled", "false"}}), std::nullopt, true},
      {"enabled number", annotation({{"enabled", 0.0}}), std::nullopt, true},
  };
  for (const Case& c : cases) {
    WidgetConfig config = WidgetConfig::from_annotation("font_size", "config.font_size", c.annotation, num(14));
    EXPECT_EQ(config.tooltip, c.tooltip) << c.name;
    EXPECT_EQ(config.enabled, c.enabled) << c.name;
    EXPECT_EQ(config.id, "font_size") << c.name;
    EXPECT_EQ(config.key, "config.font_size") << c.name;
    EXPECT_EQ(config.label, "Font Size") << c.name;
    EXPECT_EQ(config.current_value.diagnostic(), "Number(14.0)") << c.name;
    // Comparing key sets shows that tooltip and enabled also remain in params after being read.
    EXPECT_EQ(config.params.keys(), c.annotation.params.keys()) << c.name;
  }
}

// The parameter is returned only when it holds a string; for a list, number, boolean or absent
// name, the default comes back. Lookup is case-sensitive, so "FORMAT" misses "format".
TEST(WidgetConfigTest, GetParamAsString) {
  WidgetConfig config = WidgetConfig::from_annotation(
      "id", "config.x",
      annotation({{"format", "rgb"}, {"options", ast::ParamList{"a", "b"}}, {"min", 8.0}, {"flag", true}}), num(0));
  struct Case {
    std::string name;
    std::string default_value;
    std::string expected;
  };
  const Case cases[] = {
      {"format", "hex", "rgb"},     {"options", "", ""},     {"min", "none", "none"},
      {"flag", "hex", "hex"},       {"absent", "hex", "hex"}, {"FORMAT", "hex", "hex"},
  };
  for (const Case& c : cases) EXPECT_EQ(config.get_param_as_string(c.name, c.default_value), c.expected) << c.name;
}

}  // namespace
}  // namespace dialsmith_core::widgets::traits
