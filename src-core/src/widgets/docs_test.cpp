/*
 * Checks that WidgetMetadata::generate_docs renders each record as one exact Markdown string. The
 * string holds a "# " title and the description, then a "## Properties" block and a "## Examples"
 * block. The first test pins the output for the four CoreWidgets records. The second builds
 * records by hand to show when each block and each rule line appears or is left out. Both tests
 * compare whole strings, so any change to spacing or blank lines in the renderer must be made here
 * too.
 */
#include <string>

#include <gtest/gtest.h>

#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::metadata {
namespace {

// Each property entry and each example is followed by a blank line, so every expected document
// ends in "\n\n".
TEST(GenerateDocsTest, CoreRecordsGiveTheirExactDocuments) {
  struct Case {
    WidgetMetadata metadata;
    const char* expected;
  };
  const Case cases[] = {
      {CoreWidgets::slider(),
       "# Slider\n"
       "\n"
       "A slider widget for selecting numeric values within a range\n"
       "\n"
       "## Properties\n"
       "\n"
       "- **min** (number): Minimum value\n"
       "  - Required\n"
       "\n"
       "- **max** (number): Maximum value\n"
       "  - Required\n"
       "\n"
       "- **step** (number): Step increment\n"
       "  - Minimum: 0.001\n"
       "\n"
       "## Examples\n"
       "\n"
       "### Font Size Slider\n"
       "Integer slider for font size\n"
       "\n"
       "```lua\n"
       "-- @ui: slider(min=8, max=72, step=1) type=int\n"
       "config.font_size = 14\n"
       "```\n"
       "\n"},
      {CoreWidgets::select(),
       "# Select Dropdown\n"
       "\n"
       "A dropdown selector for choosing from predefined options\n"
       "\n"
       "## Properties\n"
       "\n"
       "- **options** (string): Comma-separated list of options\n"
       "  - Required\n"
       "\n"
       "## Examples\n"
       "\n"
       "### Theme Selector\n"
       "Select from available themes\n"
       "\n"
       "```lua\n"
       "-- @ui: select(options=\"Dark, Light, Auto\") type=string\n"
       "config.color_scheme = \"Dark\"\n"
       "```\n"
       "\n"},
      {CoreWidgets::color_picker(),
       "# Color Picker\n"
       "\n"
       "A color picker widget for selecting colors\n"
       "\n"
       "## Properties\n"
       "\n"
       "- **format** (string): Color format\n"
       "  - Options: hex, rgb, hsl, rgba, hsla\n"
       "\n"
       "- **alpha** (boolean): Enable alpha channel\n"
       "\n"
       "## Examples\n"
       "\n"
       "### Background Color\n"
       "Pick a background color\n"
       "\n"
       "```lua\n"
       "-- @ui: color_picker(format=\"hex\", alpha=false) type=color\n"
       "config.colors.background = \"#333333\"\n"
       "```\n"
       "\n"},
      {CoreWidgets::theme_selector(),
       "# Theme Selector\n"
       "\n"
       "A theme selector widget with visual previews of predefined color schemes\n"
       "\n"
       "## Properties\n"
       "\n"
       "- **themes** (string): Available theme sets\n"
       "  - Options: builtin, custom\n"
       "\n"
       "- **allow_custom** (boolean): Allow custom theme names\n"
       "\n"
       "- **filter** (string): Filter themes by type\n"
       "  - Options: all, dark, light\n"
       "\n"
       "## Examples\n"
       "\n"
       "### Color Scheme Selector\n"
       "Choose from built-in color schemes\n"
       "\n"
       "```lua\n"
       "-- @ui: theme_selector(themes=\"builtin\", filter=\"all\") type=string\n"
       "config.color_scheme = \"dracula\"\n"
       "```\n"
       "\n"},
  };
  for (const Case& c : cases) {
    // The loop body is the same for every record, so the trace labels a failure with the widget
    // type.
    SCOPED_TRACE(c.metadata.widget_type);
    EXPECT_EQ(c.metadata.generate_docs(), c.expected);
  }
}

TEST(GenerateDocsTest, OptionalSectionsAndRuleLines) {
  // A record with no properties and no examples renders only the title and the description, with
  // no empty section headings.
  WidgetMetadata bare = WidgetMetadata::new_("bare", "Bare", "Nothing else.", "Input");

  WidgetMetadata rules = WidgetMetadata::new_("rules", "Rules", "D", "Input");
  // The three numbers become the Minimum, Maximum and Step lines in that order. 8 and 2.5 are
  // printed as given, with no check that the minimum is below the maximum. 1e-7 prints in fixed
  // notation as 0.0000001.
  rules.properties.push_back(WidgetProperty::number("n", "num", 8.0, 2.5, 1e-7));
  // The Pattern and MinLength rules and the default value of 3 add no line to the output.
  rules.properties.back().constraints.push_back({WidgetConstraint::Pattern{"x"}});
  rules.properties.back().constraints.push_back({WidgetConstraint::MinLength{1}});
  rules.properties.back().default_value = 3.0;
  // An options list joins its choices with ", ". An empty list still prints the Options line,
  // which then ends in a space.
  rules.properties.push_back(WidgetProperty::options("one", "single", {"only"}));
  rules.properties.push_back(WidgetProperty::options("none", "empty", {}));
  WidgetProperty flagged = WidgetProperty::boolean("flag", "required without its rule");
  // The "Required" line follows the required flag alone.
  flagged.required = true;
  rules.properties.push_back(flagged);
  WidgetProperty ruled = WidgetProperty::boolean("ruled", "the rule alone adds no line");
  // A Required constraint without the flag adds nothing to the output.
  ruled.constraints.push_back({WidgetConstraint::Required{}});
  rules.properties.push_back(ruled);

  WidgetMetadata examples_only = WidgetMetadata::new_("ex", "Ex", "D", "Input");
  examples_only.examples.push_back({"First", "one", "-- @ui:a()", "config.a = 1"});
  examples_only.examples.push_back({"Second", "two", "-- @ui:b()", "config.b = 2"});

  struct Case {
    const char* label;
    // A reference, so each case points at one of the records built above, which outlive the array.
    const WidgetMetadata& metadata;
    const char* expected;
  };
  const Case cases[] = {
      {"neither properties nor examples", bare, "# Bare\n\nNothing else.\n\n"},
      {"properties without examples", rules,
       "# Rules\n\nD\n\n"
       "## Properties\n\n"
       "- **n** (number): num\n"
       "  - Minimum: 8\n"
       "  - Maximum: 2.5\n"
       "  - Step: 0.0000001\n"
       "\n"
       "- **one** (string): single\n"
       "  - Options: only\n"
       "\n"
       "- **none** (string): empty\n"
       "  - Options: \n"
       "\n"
       "- **flag** (boolean): required without its rule\n"
       "  - Required\n"
       "\n"
       "- **ruled** (boolean): the rule alone adds no line\n"
       "\n"},
      {"examples without properties", examples_only,
       "# Ex\n\nD\n\n"
       "## Examples\n\n"
       "### First\none\n\n```lua\n-- @ui:a()\nconfig.a = 1\n```\n\n"
       "### Second\ntwo\n\n```lua\n-- @ui:b()\nconfig.b = 2\n```\n\n"},
  };
  for (const Case& c : cases) {
    // The label names the case, since all three cases share this body.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.metadata.generate_docs(), c.expected);
  }
}

}  // namespace
}  // namespace dialsmith_core::widgets::metadata
