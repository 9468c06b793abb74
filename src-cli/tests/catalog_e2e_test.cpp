// End-to-end: the widget listing and the documentation of the widget kinds.
// Kinds come in the catalogue's order: slider, select, color_picker,
// theme_selector, toggle, font, color_scheme.
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// The catalogue order the listing and the full documentation follow; each name is also the stem of
// the docs_<kind>.md and .json files under fixtures/expected.
const char* const kKinds[] = {"slider", "select", "color_picker", "theme_selector", "toggle", "font", "color_scheme"};

// The plain and coloured listings carry the same text. With colour forced, the heading is bold
// cyan, kind titles bold yellow, the type blue, the category green, the description dim and the
// example cyan, each reset with \x1b[0m.
TEST(Widgets, Listing) {
  const Case cases[] = {
      {"plain",
       {"widgets"},
       "🛠️  Available Widget Types:\n"
       "\n"
       "📋 Slider\n"
       "   Type: slider\n"
       "   Category: Input\n"
       "   Description: A slider widget for selecting numeric values within a range\n"
       "   Example: -- @ui: slider(min=8, max=72, step=1) type=int\n"
       "\n"
       "📋 Select Dropdown\n"
       "   Type: select\n"
       "   Category: Input\n"
       "   Description: A dropdown selector for choosing from predefined options\n"
       "   Example: -- @ui: select(options=\"Dark, Light, Auto\") type=string\n"
       "\n"
       "📋 Color Picker\n"
       "   Type: color_picker\n"
       "   Category: Input\n"
       "   Description: A color picker widget for selecting colors\n"
       "   Example: -- @ui: color_picker(format=\"hex\", alpha=false) type=color\n"
       "\n"
       "📋 Theme Selector\n"
       "   Type: theme_selector\n"
       "   Category: Theme\n"
       "   Description: A theme selector widget with visual previews of predefined color schemes\n"
       "   Example: -- @ui: theme_selector(themes=\"builtin\", filter=\"all\") type=string\n"
       "\n"
       "📋 Toggle\n"
       "   Type: toggle\n"
       "   Category: Input\n"
       "   Description: An on/off switch for a boolean setting\n"
       "   Example: -- @ui:toggle\n"
       "\n"
       "📋 Font\n"
       "   Type: font\n"
       "   Category: Appearance\n"
       "   Description: A font family chooser for a wezterm.font or wezterm.font_with_fallback value\n"
       "   Example: -- @ui:font\n"
       "\n"
       "📋 Color Scheme\n"
       "   Type: color_scheme\n"
       "   Category: Theme\n"
       "   Description: A chooser of WezTerm's built-in colour schemes, with each scheme's palette\n"
       "   Example: -- @ui:color_scheme\n"},
      {"coloured",
       {"widgets"},
       "\x1b[1;36m🛠️  Available Widget Types:\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Slider\x1b[0m\n"
       "   Type: \x1b[34mslider\x1b[0m\n"
       "   Category: \x1b[32mInput\x1b[0m\n"
       "   Description: \x1b[2mA slider widget for selecting numeric values within a range\x1b[0m\n"
       "   Example: \x1b[36m-- @ui: slider(min=8, max=72, step=1) type=int\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Select Dropdown\x1b[0m\n"
       "   Type: \x1b[34mselect\x1b[0m\n"
       "   Category: \x1b[32mInput\x1b[0m\n"
       "   Description: \x1b[2mA dropdown selector for choosing from predefined options\x1b[0m\n"
       "   Example: \x1b[36m-- @ui: select(options=\"Dark, Light, Auto\") type=string\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Color Picker\x1b[0m\n"
       "   Type: \x1b[34mcolor_picker\x1b[0m\n"
       "   Category: \x1b[32mInput\x1b[0m\n"
       "   Description: \x1b[2mA color picker widget for selecting colors\x1b[0m\n"
       "   Example: \x1b[36m-- @ui: color_picker(format=\"hex\", alpha=false) type=color\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Theme Selector\x1b[0m\n"
       "   Type: \x1b[34mtheme_selector\x1b[0m\n"
       "   Category: \x1b[32mTheme\x1b[0m\n"
       "   Description: \x1b[2mA theme selector widget with visual previews of predefined color schemes\x1b[0m\n"
       "   Example: \x1b[36m-- @ui: theme_selector(themes=\"builtin\", filter=\"all\") type=string\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Toggle\x1b[0m\n"
       "   Type: \x1b[34mtoggle\x1b[0m\n"
       "   Category: \x1b[32mInput\x1b[0m\n"
       "   Description: \x1b[2mAn on/off switch for a boolean setting\x1b[0m\n"
       "   Example: \x1b[36m-- @ui:toggle\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Font\x1b[0m\n"
       "   Type: \x1b[34mfont\x1b[0m\n"
       "   Category: \x1b[32mAppearance\x1b[0m\n"
       "   Description: \x1b[2mA font family chooser for a wezterm.font or wezterm.font_with_fallback value\x1b[0m\n"
       "   Example: \x1b[36m-- @ui:font\x1b[0m\n"
       "\n"
       "\x1b[1;33m📋 Color Scheme\x1b[0m\n"
       "   Type: \x1b[34mcolor_scheme\x1b[0m\n"
       "   Category: \x1b[32mTheme\x1b[0m\n"
       "   Description: \x1b[2mA chooser of WezTerm's built-in colour schemes, with each scheme's palette\x1b[0m\n"
       "   Example: \x1b[36m-- @ui:color_scheme\x1b[0m\n",
       0, "", kForceColor},
  };
  // The coloured case passes kForceColor and expects status 0 and no standard error; the plain
  // case leaves both at their defaults.
  check_cases(cases);
}

// The documents of fixtures/expected/docs_<kind>.md are the generated text
// followed by the line break the command adds.
std::string all_docs() {
  // Every kind's markdown is followed by a "---" line and a blank line, including the last kind,
  // so the output ends with a separator.
  std::string out = "📚 Widget Documentation\n";
  for (const char* kind : kKinds) out += expected(std::string("docs_") + kind + ".md") + "---\n\n";
  return out;
}

// "default", "markdown", "text" and the capitalised "JSON" all give the markdown, so an
// unrecognised format does not fail; only lowercase "json" gives the JSON document. Options may
// come before or after the kind.
TEST(Docs, OneKindOrAll) {
  std::vector<Case> cases;
  for (const char* kind : kKinds) {
    const std::string md = expected(std::string("docs_") + kind + ".md");
    const std::string json = expected(std::string("docs_") + kind + ".json");
    cases.push_back({std::string(kind) + " default", {"docs", kind}, md});
    cases.push_back({std::string(kind) + " markdown", {"docs", kind, "--format", "markdown"}, md});
    cases.push_back({std::string(kind) + " text", {"docs", "-f", "text", kind}, md});
    cases.push_back({std::string(kind) + " other format", {"docs", "-f", "JSON", kind}, md});
    cases.push_back({std::string(kind) + " json", {"docs", kind, "-f", "json"}, json});
  }
  // Listed once with no format and once with -f json, which gives the same text.
  cases.push_back({"all", {"docs"}, all_docs()});
  // Without a kind the format is ignored: the documents, never JSON.
  cases.push_back({"all, json ignored", {"docs", "-f", "json"}, all_docs()});
  // Unknown kinds (names are case-sensitive) are a finding, not an error.
  cases.push_back({"unknown", {"docs", "knob"}, "Widget type 'knob' not found\n"});
  // Even with -f json, a missing kind gets the plain-text message and status 0.
  cases.push_back({"capital letter", {"docs", "Slider", "-f", "json"}, "Widget type 'Slider' not found\n"});
  // With colour forced, the not-found message is red.
  cases.push_back({"unknown, coloured", {"docs", "Slider"}, "\x1b[31mWidget type 'Slider' not found\x1b[0m\n", 0, "",
                   kForceColor});
  // Only the heading gains colour codes. substr cuts the plain heading off all_docs by its byte
  // length, which already counts the emoji's UTF-8 bytes.
  cases.push_back({"all, coloured heading",
                   {"docs"},
                   "\x1b[1;36m📚 Widget Documentation\x1b[0m\n" + all_docs().substr(std::string("📚 Widget Documentation\n").size()),
                   0, "", kForceColor});
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
