// End-to-end: `check` reports like a compiler (or as JSON), and its status
// says whether WezTerm would refuse the file: 1 for an error, under --strict
// for a warning too; usage errors 2. Standard output holds the report alone.
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// Builds the "path:line: " prefix from the fixture path passed on the command line, so it matches
// the path check echoes back.
std::string at(const std::string& name, int line) { return fixture("check/" + name) + ":" + std::to_string(line) + ": "; }

// Shared by the font_antialias and font_hinting findings, which get the same removal message.
const std::string kRemoved =
    "WezTerm no longer has this setting: removed (deprecated since 20210314-114017-04b7cedd, no effect); use "
    "freetype_load_target";
// A missing file fails before any check runs; the cause goes to standard error, with status 1.
const std::string kUnreadable =
    "Error: Failed to read configuration file\n\nCaused by:\n    No such file or directory (os error 2)\n";

// Each finding reads "path:line: severity: message [setting]", in line order, followed by a tally
// "N errors, M warnings" that uses the singular for one. A clean file prints only "No problems
// found". Cases without a status expect 0: warnings alone pass unless --strict.
TEST(Check, TextReports) {
  const std::string m = "mistakes.lua";
  const std::string c = "crlf_bom.lua";
  const std::string w = "warnings.lua";
  const std::string s = "schemes.lua";
  // A file that does not compile gets a single error for the whole file, with no setting in
  // brackets, and nothing else is judged.
  const Case cases[] = {
      {"one of each",
       {"check", fixture("check/" + m)},
       at(m, 6) + "warning: WezTerm has no setting 'font_szie'; did you mean 'font_size'? [font_szie]\n" +
           at(m, 7) + "warning: " + kRemoved + " [font_antialias]\n" +
           at(m, 8) + "error: \"blinkingbar\" is not a value of default_cursor_style; did you mean 'BlinkingBar'? "
                      "[default_cursor_style]\n" +
           at(m, 9) + "error: initial_cols takes a whole number, not 80.5 [initial_cols]\n" +
           at(m, 10) + "error: initial_rows takes a whole number: 24.0 is a float in Lua; write 24 [initial_rows]\n" +
           at(m, 11) + "error: max_fps is at most 255, not 300 [max_fps]\n" +
           at(m, 12) + "error: window_background_opacity takes a number, not the string \"0.9\" "
                       "[window_background_opacity]\n" +
           at(m, 13) + "error: enable_tab_bar takes true or false, not the number 1 [enable_tab_bar]\n" +
           at(m, 14) + "error: \"TITLE|RESIZ\" is not a valid window_decorations: 'RESIZ' is not one of its flags; "
                       "did you mean 'RESIZE'? [window_decorations]\n" +
           at(m, 16) + "error: window_padding.left takes a number or a size in px, pt, cell or % (\"1cell\", "
                       "\"2px\"), not '2em' [window_padding.left]\n" +
           at(m, 19) + "error: WezTerm cannot read '#c0caf5cc' as a colour: it refuses #rrggbbaa; write "
                       "\"rgba(192, 202, 245, 0.8)\" [colors.foreground]\n" +
           at(m, 20) + "error: WezTerm cannot read 'blak' as a colour [colors.cursor_bg]\n" +
           at(m, 22) + "warning: WezTerm has no colour scheme 'Tokyo Nigth', built in or of your own, and keeps its "
                       "default colours; did you mean 'Tokyo Night' or 'tokyonight'? [color_scheme]\n"
                       "10 errors, 3 warnings\n",
       1},
      {"nothing it may judge", {"check", fixture("check/not_judged.lua")}, "No problems found\n"},
      {"the example", {"check", example("wezterm.lua")}, "No problems found\n"},
      // A byte-order mark, CRLF line ends, `return {` and nested tables.
      {"file styles",
       {"check", fixture("check/" + c)},
       at(c, 2) + "error: font_size takes a number, not the string \"13\" [font_size]\n" +
           at(c, 6) + "error: WezTerm cannot read '#12' as a colour [colors.tab_bar.active_tab.bg_color]\n" +
           at(c, 7) + "error: 'bold' is not a value of colors.tab_bar.active_tab.intensity; did you mean 'Bold'? "
                      "[colors.tab_bar.active_tab.intensity]\n" +
           at(c, 11) + "warning: WezTerm has no setting 'max_fsp'; did you mean 'max_fps'? [max_fsp]\n"
                       "3 errors, 1 warning\n",
       1},
      {"does not compile",
       {"check", fixture("check/broken.lua")},
       at("broken.lua", 3) + "error: the file does not compile, so WezTerm loads none of it: unexpected symbol near "
                             "'='\n1 error, 0 warnings\n",
       1},
      {"warnings only",
       {"check", fixture("check/" + w)},
       at(w, 2) + "warning: " + kRemoved + " [font_hinting]\n" + at(w, 3) +
           "warning: WezTerm has no colour scheme 'Nord', built in or of your own, and keeps its default colours; "
           "did you mean 'nord'? [color_scheme]\n0 errors, 2 warnings\n"},
      {"warnings, strict",
       {"check", "--strict", fixture("check/" + w)},
       at(w, 2) + "warning: " + kRemoved + " [font_hinting]\n" + at(w, 3) +
           "warning: WezTerm has no colour scheme 'Nord', built in or of your own, and keeps its default colours; "
           "did you mean 'nord'? [color_scheme]\n0 errors, 2 warnings\n",
       1},
      {"clean, strict", {"check", "--strict", fixture("check/not_judged.lua")}, "No problems found\n"},
      // Schemes of the file and of colors/ beside it are known.
      {"user schemes",
       {"check", fixture("check/" + s)},
       at(s, 8) + "warning: WezTerm has no colour scheme 'From Colors Dri', built in or of your own, and keeps its "
                  "default colours; did you mean 'From Colors Dir'? [color_scheme]\n0 errors, 1 warning\n"},
      {"coloured",
       {"check", fixture("check/broken.lua")},
       "\x1b[1m" + at("broken.lua", 3).substr(0, at("broken.lua", 3).size() - 1) +
           "\x1b[0m \x1b[1;31merror\x1b[0m: the file does not compile, so WezTerm loads none of it: unexpected "
           "symbol near '='\n1 error, 0 warnings\n",
       1, "", kForceColor},
      {"coloured, clean",
       {"check", fixture("check/not_judged.lua")},
       "\x1b[32mNo problems found\x1b[0m\n", 0, "", kForceColor},
  };
  // In the coloured case, the location is bold without its trailing space and the severity follows
  // in bold red; the tally stays plain.
  check_cases(cases);
}

// The JSON is indented by two spaces with keys in a fixed order: file, findings, errors, warnings.
// Each finding has its line, setting, severity, a rule name and the message without the bracketed
// setting. A whole-file finding has a null setting, and status works as in the text reports.
TEST(Check, JsonReports) {
  const std::string c = fixture("check/crlf_bom.lua");
  const std::string b = fixture("check/broken.lua");
  const Case cases[] = {
      {"findings",
       {"check", "--format", "json", c},
       "{\n  \"file\": \"" + c + "\",\n  \"findings\": [\n"
       "    {\n      \"line\": 2,\n      \"setting\": \"font_size\",\n      \"severity\": \"error\",\n"
       "      \"rule\": \"wrong_type\",\n      \"message\": \"font_size takes a number, not the string \\\"13\\\"\"\n"
       "    },\n"
       "    {\n      \"line\": 6,\n      \"setting\": \"colors.tab_bar.active_tab.bg_color\",\n"
       "      \"severity\": \"error\",\n      \"rule\": \"color\",\n"
       "      \"message\": \"WezTerm cannot read '#12' as a colour\"\n    },\n"
       "    {\n      \"line\": 7,\n      \"setting\": \"colors.tab_bar.active_tab.intensity\",\n"
       "      \"severity\": \"error\",\n      \"rule\": \"enum_value\",\n"
       "      \"message\": \"'bold' is not a value of colors.tab_bar.active_tab.intensity; did you mean 'Bold'?\"\n"
       "    },\n"
       "    {\n      \"line\": 11,\n      \"setting\": \"max_fsp\",\n      \"severity\": \"warning\",\n"
       "      \"rule\": \"unknown_setting\",\n"
       "      \"message\": \"WezTerm has no setting 'max_fsp'; did you mean 'max_fps'?\"\n    }\n"
       "  ],\n  \"errors\": 3,\n  \"warnings\": 1\n}\n",
       1},
      {"whole file",
       {"check", "-f", "json", b},
       "{\n  \"file\": \"" + b + "\",\n  \"findings\": [\n"
       "    {\n      \"line\": 3,\n      \"setting\": null,\n      \"severity\": \"error\",\n"
       "      \"rule\": \"does_not_compile\",\n"
       "      \"message\": \"the file does not compile, so WezTerm loads none of it: unexpected symbol near '='\"\n"
       "    }\n  ],\n  \"errors\": 1,\n  \"warnings\": 0\n}\n",
       1},
      // Colour never reaches the document, even when forced.
      {"clean",
       {"check", "--format=json", fixture("check/not_judged.lua")},
       "{\n  \"file\": \"" + fixture("check/not_judged.lua") +
           "\",\n  \"findings\": [],\n  \"errors\": 0,\n  \"warnings\": 0\n}\n",
       0, "", kForceColor},
  };
  // The clean case forces colour to show that no escape codes reach the JSON.
  check_cases(cases);
}

// Log lines go to standard error, so the report stays whole on standard output.
TEST(Check, LogLinesGoToStandardError) {
  // --debug turns on logging, and NO_COLOR keeps escape codes out of the log lines that the search
  // below looks for.
  const RunResult result = run_dialsmith({"check", "--debug", "--format", "json", fixture("check/broken.lua")},
                                         {{"NO_COLOR", "1"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.starts_with("{\n")) << result.out;
  // The registry's log line is on standard error, and standard output is still only the JSON
  // document.
  EXPECT_NE(result.err.find(" INFO dialsmith_core::widgets::registry: Registered widget"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("Registered"), std::string::npos);
}

// Read failures exit with 1 and show the OS error as the cause. Usage errors (an unknown format or
// a missing file argument) exit with 2 and print the usage line and a help hint on standard error.
TEST(Check, Failures) {
  const Case cases[] = {
      {"missing file", {"check", fixture("check/missing.lua")}, "", 1, kUnreadable},
      {"a directory",
       {"check", fixture("check")},
       "",
       1,
       "Error: Failed to read configuration file\n\nCaused by:\n    Is a directory (os error 21)\n"},
      {"unknown format",
       {"check", "--format", "yaml", fixture("check/broken.lua")},
       "",
       2,
       "error: --format: 'yaml' is not one of: text, json\n\nUsage: dialsmith check [OPTIONS] file\n\nFor more "
       "information, try 'dialsmith check --help'.\n"},
      {"no file",
       {"check"},
       "",
       2,
       "error: file is required\n\nUsage: dialsmith check [OPTIONS] file\n\nFor more information, try 'dialsmith "
       "check --help'.\n"},
  };
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
