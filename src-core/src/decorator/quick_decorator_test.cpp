#include "quick_decorator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"

namespace dialsmith_core::parser {
namespace {

// The general parser's JSON for the annotation, laid out inside `depth`
// open containers.
std::string general_json(std::string_view line, std::size_t depth) {
  auto annotation = parse_decorator_line(line);
  if (!annotation) return "<fails>";
  json::JsonWriter writer;
  writer.continue_at(depth);
  ast::write_json(writer, *annotation);
  return writer.str();
}

std::string nested(std::size_t levels) {
  return std::string(levels, '[') + "1" + std::string(levels, ']');
}

// Whenever the quick path answers, its answer is the general parser's; the
// common shapes must be answered (or the quick path would silently never
// run). `known` says whether it answers for the check and for the JSON.
TEST(QuickDecorator, AnswersAsTheGeneralParserOrNotAtAll) {
  struct Case {
    std::string line;
    bool check_known;
    bool json_known;
  };
  const Case cases[] = {
      // The shapes real configurations use.
      {R"(-- @ui:slider(min=8, max=72, step=1, label="Font size"))", true, true},
      {R"(-- @ui:select(options=[block, bar, underline], label="Cursor style"))", true, true},
      {R"(-- @ui:color_picker(format="hex", alpha=false))", true, true},
      {R"(-- @ui:theme_selector(allow_custom=true, presets={dark: "Dracula", light: "Solarized"}))", true, true},
      {R"(-- @ui:slider(min=0.1, max=1.0, step=0.05))", true, true},
      {R"(-- @ui:int_slider(min=1, max=2))", true, true},
      {R"(-- @ui:theme_select(options=[a]) tooltip="x")", true, true},
      {"-- @ui:text", true, true},
      {"-- @ui:text()", true, true},
      {"-- @ui:slider min=1 max=2", true, true},
      {"-- @ui:slider(min=1,max=2,) extra=x,", true, true},
      {"-- @ui:\t slider ( min = 1 , max = 2 )  \t", true, true},
      {"-- @ui:select(options=[], nested=[[1, 2], {}], o={a: [true, false], b: {c: d}})", true, true},
      // Booleans are prefixes: a = true, then a pair Color = 5.
      {"-- @ui:text a=trueColor=5", true, true},
      // Numbers: leading zeros, the longest whole number written directly,
      // a small fraction, and digits too long for the quick path's JSON.
      {"-- @ui:slider(min=007, max=123456789012345, step=0.000001)", true, true},
      {"-- @ui:slider(min=0, max=000, step=1234567890123456)", true, true},
      {"-- @ui:slider(min=1, max=12345678901234567890123)", true, false},
      {"-- @ui:slider(min=1, max=0.1234567890123456789)", true, false},
      // Texts that need escaping in JSON, and characters beyond ASCII.
      {"-- @ui:text(label=\"tab\there \\ back\", tip=\"\xC3\xBCnic\xC3\xB6" "de \xE2\x80\xAE\")", true, true},
      // Repeated names replace a value in place: left to the general parser.
      {"-- @ui:slider(min=1, min=2, max=3)", false, false},
      {"-- @ui:slider(min=1, max=3) min=4", false, false},
      {"-- @ui:select(options=[a], o={k: 1, k: 2})", false, false},
      {"-- @ui:text(x=" + nested(40) + ")", false, false},
      {"-- @ui:text(x=" + nested(20) + ")", true, true},
      // Failures: never answered.
      {"-- @ui:slider(max=1)", false, false},
      {"-- @ui:select(label=x)", false, false},
      {"-- @ui:slider(min=1 max=2)", false, false},
      {R"(-- @ui:text(label="unterminated))", false, false},
      {R"(-- @ui:text(label="a\"b"))", false, false},
      {"-- @ui:text(x=1.)", false, false},
      {"-- @ui:text(x=1.5.2)", false, false},
      {"-- @ui:text(trueval=1)", false, false},
      {"-- @ui:true", false, false},
      {"-- @ui:text x=", false, false},
      {"-- @ui:text(x=[1, 2)", false, false},
      {"-- @ui:text(x={a 1})", false, false},
      {"-- @ui:text(x=1) @", false, false},
      {"-- @ui:", false, false},
      {"-- @ui:   ", false, false},
      {"-- @ui:slider(min=1, max=2)\xC2\xA0", false, false},
      {"--@ui:slider(min=1, max=2)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const bool valid = check_decorator_line(c.line).has_value();
    EXPECT_EQ(quick_check_decorator_line(c.line), c.check_known);
    if (c.check_known) {
      EXPECT_TRUE(valid);
    }
    for (const std::size_t depth : {0, 2}) {
      std::string out = "prefix";
      const bool known = quick_annotation_json(c.line, depth, out);
      EXPECT_EQ(known, c.json_known) << "depth " << depth;
      if (known) {
        EXPECT_EQ(out, "prefix" + general_json(c.line, depth)) << "depth " << depth;
      } else {
        EXPECT_EQ(out, "prefix") << "depth " << depth;
      }
    }
  }
}

}  // namespace
}  // namespace dialsmith_core::parser
