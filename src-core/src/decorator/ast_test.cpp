/*
 * Tests the annotation model: how UiType maps text to fixed or custom kinds, parameter lookup and
 * validation, and the two printed forms. The helpers build a ParamMap in the order given and
 * collect a JsonWriter's output, so expected JSON and dumps are compared as whole strings. The
 * dump tests pin the exact indentation, trailing commas and variant names. One test checks that a
 * streamed dump, split into pieces, joins back to the one-string form.
 */
#include "dialsmith_core/decorator/ast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::ast {
namespace {

using Kind = UiType::Kind;

ParamMap params(std::initializer_list<std::pair<std::string, ParamValue>> entries) {
  ParamMap map;
  // insert_or_assign keeps the first position of a repeated key, so entries keep the order written
  // by the caller.
  for (const auto& [key, value] : entries) map.insert_or_assign(key, value);
  return map;
}

std::string to_json(const Annotation& annotation) {
  json::JsonWriter writer;
  write_json(writer, annotation);
  // take hands back the writer's text for the whole value.
  return writer.take();
}

std::string to_json(const ParamValue& value) {
  json::JsonWriter writer;
  write_json(writer, value);
  return writer.take();
}

TEST(UiTypeTest, FixedKindsByExactText) {
  const std::pair<std::string_view, Kind> cases[] = {
      {"slider", Kind::Slider},           {"int_slider", Kind::IntSlider},
      {"numerical", Kind::Numerical},     {"text", Kind::Text},
      {"select", Kind::Select},           {"theme_select", Kind::ThemeSelect},
      {"color_picker", Kind::ColorPicker}, {"color_scheme", Kind::ColorScheme},
      {"table_path", Kind::TablePath},
  };
  // For each fixed kind the text round-trips through kind_name, and custom_text stays empty.
  for (const auto& [text, kind] : cases) {
    const UiType ui_type = UiType::from(text);
    EXPECT_EQ(ui_type.kind(), kind) << text;
    EXPECT_EQ(kind_name(ui_type), text);
    EXPECT_EQ(ui_type.custom_text(), "");
  }
}

TEST(UiTypeTest, AnyOtherTextIsCustom) {
  // Matching is by exact bytes: a change of case, a longer word, a blank on either side, the empty
  // string and a non-ASCII letter all become Custom, and kind_name returns the text unchanged.
  for (std::string_view text : {"SLIDER", "Slider", "theme_selector", "slider ", " slider", "", "ü"}) {
    const UiType ui_type = UiType::from(text);
    EXPECT_EQ(ui_type.kind(), Kind::Custom) << text;
    EXPECT_EQ(ui_type.custom_text(), text);
    EXPECT_EQ(kind_name(ui_type), text);
  }
}

TEST(AnnotationTest, GetParamAsStringReadsOnlyStrings) {
  const Annotation annotation{
      UiType(Kind::ColorPicker),
      params({{"format", "rgb"}, {"number", 1.0}, {"flag", true}, {"list", ParamList{"rgb"}}}),
  };
  // Only "format" holds a string; the number, boolean, list and absent keys all yield the default
  // "hex".
  EXPECT_EQ(annotation.get_param_as_string("format", "hex"), "rgb");
  for (std::string_view key : {"number", "flag", "list", "absent"}) {
    EXPECT_EQ(annotation.get_param_as_string(key, "hex"), "hex") << key;
  }
}

struct ValidateCase {
  const char* name;
  Annotation annotation;
  // The text that must equal what missing_parameter was given.
  std::string_view missing;  // empty when valid
};

TEST(AnnotationTest, ValidateChecksRequiredKeysOnly) {
  // Only the presence of keys is checked, so text bounds, a boolean max and a numeric options all
  // pass, while a single bound fails with "min/max for slider". IntSlider shares the slider rule
  // and ThemeSelect the select rule; a custom "theme_selector" needs nothing.
  const ValidateCase cases[] = {
      {"slider with text bounds", {UiType(Kind::Slider), params({{"min", "a"}, {"max", "b"}})}, ""},
      {"slider with only min", {UiType(Kind::Slider), params({{"min", 1.0}})}, "min/max for slider"},
      {"slider with only max", {UiType(Kind::Slider), params({{"max", 1.0}})}, "min/max for slider"},
      {"int slider without params", {UiType(Kind::IntSlider), {}}, "min/max for slider"},
      {"int slider with bounds", {UiType(Kind::IntSlider), params({{"min", 1.0}, {"max", true}})}, ""},
      {"select without options", {UiType(Kind::Select), {}}, "options for select"},
      {"select with numeric options", {UiType(Kind::Select), params({{"options", 1.0}})}, ""},
      {"theme select without options", {UiType(Kind::ThemeSelect), params({{"min", 1.0}})}, "options for select"},
      {"custom theme_selector", {UiType::custom("theme_selector"), {}}, ""},
      {"numerical", {UiType(Kind::Numerical), {}}, ""},
      {"color picker", {UiType(Kind::ColorPicker), {}}, ""},
      {"table path", {UiType(Kind::TablePath), {}}, ""},
  };
  for (const ValidateCase& c : cases) {
    auto result = c.annotation.validate();
    if (c.missing.empty()) {
      EXPECT_TRUE(result.has_value()) << c.name;
    } else {
      // ASSERT ends the test at the first case that wrongly passes, before error() is read.
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), DialsmithError::missing_parameter(std::string(c.missing))) << c.name;
    }
  }
}

TEST(AnnotationJsonTest, PrettyFormInParameterOrder) {
  const Annotation annotation{UiType(Kind::Slider), params({{"min", 8.0}, {"max", 72.0}, {"label", "Font \"size\""}})};
  // Two-space indentation, keys in insertion order, embedded quotes escaped with backslashes, and
  // whole numbers keep ".0".
  EXPECT_EQ(to_json(annotation),
            "{\n"
            "  \"ui_type\": \"slider\",\n"
            "  \"params\": {\n"
            "    \"min\": 8.0,\n"
            "    \"max\": 72.0,\n"
            "    \"label\": \"Font \\\"size\\\"\"\n"
            "  }\n"
            "}");
}

TEST(AnnotationJsonTest, CustomKindAndEmptyParams) {
  const Annotation annotation{UiType::custom("theme_selector"), {}};
  // A custom kind is an object with a single "custom" key; empty params print as "{}" on one line.
  EXPECT_EQ(to_json(annotation),
            "{\n"
            "  \"ui_type\": {\n"
            "    \"custom\": \"theme_selector\"\n"
            "  },\n"
            "  \"params\": {}\n"
            "}");
}

TEST(AnnotationJsonTest, ValuesWithoutTags) {
  const double inf = std::numeric_limits<double>::infinity();
  // A lone value carries no variant tag. Whole numbers keep ".0", 1e-5 is written out as "0.00001"
  // while 1e16 keeps an exponent, and infinity and NaN both become null.
  const std::pair<ParamValue, std::string_view> cases[] = {
      {"a\nb", "\"a\\nb\""},
      {8.0, "8.0"},
      {0.5, "0.5"},
      {1e-5, "0.00001"},
      {1e16, "1e16"},
      {100.0, "100.0"},
      {0.0, "0.0"},
      {inf, "null"},
      {std::nan(""), "null"},
      {false, "false"},
      {ParamList{}, "[]"},
      {ParamMap{}, "{}"},
      {ParamList{1.0, "x", true}, "[\n  1.0,\n  \"x\",\n  true\n]"},
      {params({{"b", ParamList{}}, {"a", 1.0}}), "{\n  \"b\": [],\n  \"a\": 1.0\n}"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(to_json(value), expected);
}

TEST(AnnotationDumpTest, SliderExample) {
  const Annotation annotation{UiType(Kind::Slider), params({{"min", 8.0}, {"max", 72.0}})};
  // The dump form: four-space levels, a variant name around each value, and a trailing comma after
  // every field, entry and payload.
  EXPECT_EQ(dump(annotation),
            "Annotation {\n"
            "    ui_type: Slider,\n"
            "    params: {\n"
            "        \"min\": Number(\n"
            "            8.0,\n"
            "        ),\n"
            "        \"max\": Number(\n"
            "            72.0,\n"
            "        ),\n"
            "    },\n"
            "}");
}

TEST(AnnotationDumpTest, CustomKindAndEmptyParams) {
  EXPECT_EQ(dump(Annotation{UiType::custom("theme_selector"), {}}),
            "Annotation {\n"
            "    ui_type: Custom(\n"
            "        \"theme_selector\",\n"
            "    ),\n"
            "    params: {},\n"
            "}");
  // A fixed kind prints as its bare dump name, here ThemeSelect.
  EXPECT_EQ(dump(Annotation{UiType(Kind::ThemeSelect), {}}),
            "Annotation {\n"
            "    ui_type: ThemeSelect,\n"
            "    params: {},\n"
            "}");
}

TEST(AnnotationDumpTest, ListInsideParams) {
  const Annotation annotation{UiType(Kind::Select), params({{"options", ParamList{"a"}}})};
  // Each nesting adds a level: the list sits one level inside List(, and the element's payload one
  // level more, so "a" is indented 20 spaces.
  EXPECT_EQ(dump(annotation),
            "Annotation {\n"
            "    ui_type: Select,\n"
            "    params: {\n"
            "        \"options\": List(\n"
            "            [\n"
            "                String(\n"
            "                    \"a\",\n"
            "                ),\n"
            "            ],\n"
            "        ),\n"
            "    },\n"
            "}");
}

// A long dump comes in pieces, each ending after a whole element or entry,
// which together are the dump's text.
TEST(AnnotationDumpTest, LongDumpStreamsInPieces) {
  ParamList options;
  // Each element spans three indented lines in the dump, so 5000 of them already exceed the 64 KiB
  // piece size, and the sink gets several pieces.
  for (int i = 0; i < 5000; ++i) options.push_back(ParamValue("option " + std::to_string(i)));
  // The same options appear again, nested in a list and under a map key, so flushes also happen at
  // deeper levels.
  ParamList nested{ParamList{options}, params({{"deep", ParamList{options}}})};
  const Annotation annotation{UiType(Kind::Select), params({{"options", std::move(options)}, {"n", nested}})};
  std::vector<std::string> pieces;
  dump(annotation, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i + 1 < pieces.size()) {
      // Flushes happen only right after an element's or entry's comma, so every piece but the last
      // ends with ','.
      EXPECT_TRUE(pieces[i].ends_with(",")) << "piece " << i;
    }
    joined += pieces[i];
  }
  // The joined pieces equal the one-string dump, so splitting neither loses nor repeats any text.
  EXPECT_EQ(joined, dump(annotation));
  std::vector<std::string> small;
  dump(Annotation{UiType(Kind::Slider), params({{"min", 8.0}})}, [&](std::string_view piece) { small.emplace_back(piece); });
  // A dump under 64 KiB arrives as a single piece equal to the whole dump.
  EXPECT_EQ(small, std::vector<std::string>{dump(Annotation{UiType(Kind::Slider), params({{"min", 8.0}})})});
}

TEST(AnnotationDumpTest, EachValueKind) {
  // Unlike the JSON form, the dump escapes the quote and newline but leaves the apostrophe as it
  // is, writes 1e-5 with an exponent while 1e-4 is written out in full, and prints infinity as
  // "inf".
  const std::pair<ParamValue, std::string_view> cases[] = {
      {"say \"hi\"\n", "String(\n    \"say \\\"hi\\\"\\n\",\n)"},
      {"it's", "String(\n    \"it's\",\n)"},
      {100.0, "Number(\n    100.0,\n)"},
      {1e-5, "Number(\n    1e-5,\n)"},
      {1e-4, "Number(\n    0.0001,\n)"},
      {1e16, "Number(\n    1e16,\n)"},
      {0.0, "Number(\n    0.0,\n)"},
      {std::numeric_limits<double>::infinity(), "Number(\n    inf,\n)"},
      {true, "Boolean(\n    true,\n)"},
      {false, "Boolean(\n    false,\n)"},
      {ParamList{}, "List(\n    [],\n)"},
      {ParamMap{}, "Object(\n    {},\n)"},
      {params({{"k", false}}),
       "Object(\n"
       "    {\n"
       "        \"k\": Boolean(\n"
       "            false,\n"
       "        ),\n"
       "    },\n"
       ")"},
      {ParamList{ParamList{}, 2.5},
       "List(\n"
       "    [\n"
       "        List(\n"
       "            [],\n"
       "        ),\n"
       "        Number(\n"
       "            2.5,\n"
       "        ),\n"
       "    ],\n"
       ")"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(dump(value), expected);
}

}  // namespace
}  // namespace dialsmith_core::ast
