// End-to-end: `dialsmith set` on copies of small configurations. Each case
// writes its input bytes into a fresh directory, runs the command, and
// compares standard output, standard error, the status and the file's bytes
// afterwards exactly; a failed or dry run must leave the file byte-identical
// and the directory holding that file alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e_cases.h"
#include "test_files.h"

namespace dialsmith::testing {
namespace {

// `text` with its first `from` replaced by `to`; fails the test when absent.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence changes: replaced("a = 13, b = 13", "= 13", "= 14") gives "a = 14, b
  // = 13". When `from` is absent the failure is non-fatal and the text comes back unchanged, so
  // the case still runs and its own comparison fails as well.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "'" << from << "' not in the text";
    return text;
  }
  return text.replace(at, from.size(), to);
}

// Every line break as CRLF.
std::string crlf(const std::string& text) {
  // Each '\n' becomes "\r\n", so "a\nb" (3 bytes) becomes "a\r\nb" (4 bytes). The input is
  // expected to use plain LF line ends.
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::string kTable =
    "local wezterm = require(\"wezterm\")\n"
    "return {\n"
    "  -- <<TUNER-START>>\n"
    "  -- @ui:slider(min=8, max=32, step=1) type=int\n"
    "  font_size = 13,\n"
    "  -- @ui:select(options=\"Dracula, Tokyo Night\") type=string\n"
    "  color_scheme = 'Dracula',\n"
    "  -- <<TUNER-END>>\n"
    "}\n";

const std::string kSlider =
    "local config = {}\n"
    "-- <<TUNER-START>>\n"
    "-- @ui:slider(min=8, max=72, step=1) type=int\n"
    "config.font_size = 13\n"
    "-- <<TUNER-END>>\n"
    "return config\n";

const std::string kCustomText =
    "-- <<TUNER-START>>\n"
    "-- @ui:select(options=\"a\", allow_custom=true) type=string\n"
    "config.window_title = \"a\" -- shown in the title bar\n"
    "-- <<TUNER-END>>\n";

const std::string kDuplicate =
    "-- <<TUNER-START>>\n"
    "-- @ui:slider(min=8, max=72)\n"
    "config.font_size = 12\n"
    "-- @ui:slider(min=8, max=72)\n"
    "config.font_size = 16\n"
    "-- <<TUNER-END>>\n";

// Fields are in brace-initialisation order, so a case lists them positionally and may stop after
// `after`; later fields keep their defaults.
struct SetCase {
  std::string name;
  std::string input;              // the file's bytes before
  // Options such as --dry-run or --format go here and end up between "set" and the file path.
  std::vector<std::string> args;  // after "set" and before the file ...
  // KEY=VALUE pairs, passed after the file path in the order given.
  std::vector<std::string> pairs;
  // The exact expected standard output; "{file}" is replaced with the copy's path before
  // comparing.
  std::string out;
  // nullopt means the file must still hold exactly `input`, as for refusals and dry runs.
  std::optional<std::string> after = std::nullopt;  // the file's bytes after; nullopt: unchanged
  int status = 0;
  // The exact expected standard error, with the same "{file}" replacement.
  std::string err = {};
  // NO_COLOR=1 keeps the output free of escape codes; a case sets kForceColor to check the
  // coloured form.
  std::vector<Env> env = {{"NO_COLOR", "1"}};
};

// Runs each case on its own copy; "{file}" in the expected texts stands for
// the copy's path.
void check_set_cases(std::span<const SetCase> cases) {
  // Each case gets a fresh directory, so a write made by one case cannot change the input seen by
  // the next.
  for (const SetCase& c : cases) {
    // The case name is added to every failure message raised inside this iteration.
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "wezterm.lua";
    write_file(file, c.input);
    // The argument order is "set", options, file, pairs; for example {"set", "--dry-run", path,
    // "config.font_size=14"}.
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(file.string());
    args.insert(args.end(), c.pairs.begin(), c.pairs.end());
    const RunResult result = run_dialsmith(args, c.env);
    // Replaces every "{file}" (6 characters) with the copy's path. The path is only known at run
    // time, so the expected texts cannot spell it out.
    auto with_file = [&](std::string text) {
      for (std::size_t at = text.find("{file}"); at != std::string::npos; at = text.find("{file}", at)) {
        text.replace(at, 6, file.string());
      }
      return text;
    };
    // Output, error, status and bytes are compared exactly, not by substring.
    EXPECT_EQ(result.out, with_file(c.out));
    EXPECT_EQ(result.err, with_file(c.err));
    EXPECT_EQ(result.status, c.status);
    // value_or(c.input) turns a nullopt `after` into "byte-identical to the input".
    EXPECT_EQ(read_file(file), c.after.value_or(c.input));
    // No temporary file is left behind, whatever happened.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"wezterm.lua"});
  }
}

// In every case the file differs from its input only in the replaced literal. Line ends, quotes,
// commas, comments, a byte-order mark and the missing final newline stay as they were.
TEST(Set, ChangesTheLiteralOnly) {
  const std::string example = example_text();
  // The same text as kSlider but with CRLF line ends. It is written out here rather than built by
  // crlf() because a local variable named crlf hides that function.
  const std::string crlf =
      "local config = {}\r\n-- <<TUNER-START>>\r\n-- @ui:slider(min=8, max=72, step=1) type=int\r\n"
      "config.font_size = 13\r\n-- <<TUNER-END>>\r\nreturn config\r\n";
  const std::string bom_no_newline =
      "\xEF\xBB\xBF-- <<TUNER-START>>\n-- @ui:slider(min=0, max=1, step=0.05)\n"
      "config.window_background_opacity = 0.9\n-- <<TUNER-END>>\nreturn config";
  // Snapping traced: the request 1.23 is reported as adjusted to 1.25. In "an entry named twice",
  // 14 and then 15.2 name the same setting; the later one wins and step=1 makes it 15.
  const SetCase cases[] = {
      {"builder style, by key", example, {}, {"config.font_size=14"},
       "config.font_size: 13 → 14 (line 20)\n",
       replaced(example, "config.font_size = 13", "config.font_size = 14")},
      {"by widget id, snapped to the step", example, {}, {"widget-line-height=1.23"},
       "config.line_height: 1.15 → 1.25 (line 23, adjusted from 1.23)\n",
       replaced(example, "config.line_height = 1.15", "config.line_height = 1.25")},
      {"already the value: no write", example, {}, {"config.font_size=13"},
       "config.font_size: 13 (line 20, unchanged)\n"},
      {"text and colour values need no quotes", example, {},
       {"config.color_scheme=Dracula (Official)", "config.colors.background=#282a36"},
       "config.color_scheme: \"Tokyo Night\" → \"Dracula (Official)\" (line 28)\n"
       "config.colors.background: \"#1a1b26\" → \"#282a36\" (line 32)\n",
       replaced(replaced(example, "\"Tokyo Night\"\n", "\"Dracula (Official)\"\n"), "\"#1a1b26\"", "\"#282a36\"")},
      {"table style keeps the comma and the single quotes", kTable, {}, {"font_size=14", "color_scheme=Tokyo Night"},
       "font_size: 13 → 14 (line 5)\ncolor_scheme: 'Dracula' → 'Tokyo Night' (line 7)\n",
       replaced(replaced(kTable, "= 13,", "= 14,"), "'Dracula'", "'Tokyo Night'")},
      {"CRLF line ends stay", crlf, {}, {"config.font_size=20"}, "config.font_size: 13 → 20 (line 4)\n",
       replaced(crlf, "= 13\r\n", "= 20\r\n")},
      {"byte-order mark and no final newline stay", bom_no_newline, {}, {"config.window_background_opacity=0.85"},
       "config.window_background_opacity: 0.9 → 0.85 (line 3)\n", replaced(bom_no_newline, "0.9\n", "0.85\n")},
      {"a trailing comment stays", kCustomText, {}, {"config.window_title=b"},
       "config.window_title: \"a\" → \"b\" (line 3)\n", replaced(kCustomText, "\"a\" --", "\"b\" --")},
      {"quotes and backslashes are escaped for Lua", kCustomText, {}, {"config.window_title=say \"hi\" \\o/"},
       "config.window_title: \"a\" → \"say \\\"hi\\\" \\\\o/\" (line 3)\n",
       replaced(kCustomText, "\"a\" --", "\"say \\\"hi\\\" \\\\o/\" --")},
      {"only the first = splits the pair", kCustomText, {}, {"config.window_title=a=b"},
       "config.window_title: \"a\" → \"a=b\" (line 3)\n", replaced(kCustomText, "\"a\" --", "\"a=b\" --")},
      {"a duplicated key: the last assignment is edited", kDuplicate, {}, {"config.font_size=20"},
       "config.font_size: 16 → 20 (line 5, the last of 2 assignments)\n", replaced(kDuplicate, "= 16", "= 20")},
      {"an entry named twice: the later value wins", kSlider, {}, {"config.font_size=14", "widget-font-size=15.2"},
       "config.font_size: 13 → 15 (line 4, adjusted from 15.2)\n", replaced(kSlider, "= 13", "= 15")},
      // The old literal comes from the file: its control characters are escaped.
      {"control characters of the file are escaped", replaced(kCustomText, "= \"a\"", "= \"\x1b[2J\""), {},
       {"config.window_title=b"}, "config.window_title: \"\\u{1b}[2J\" → \"b\" (line 3)\n", 
       replaced(kCustomText, "= \"a\"", "= \"b\"")},
      {"colour only when asked for", kSlider, {}, {"config.font_size=14"},
       "\x1b[1mconfig.font_size\x1b[0m: 13 → \x1b[32m14\x1b[0m (line 4)\n", replaced(kSlider, "= 13", "= 14"), 0, "",
       kForceColor},
      // A broken value in the file can be repaired.
      {"an out-of-range value is repaired", replaced(kSlider, "= 13", "= 100"), {}, {"config.font_size=14"},
       "config.font_size: 100 → 14 (line 4)\n", replaced(kSlider, "= 13", "= 14")},
  };
  // The C array converts to the std::span parameter.
  check_set_cases(cases);
}

// A setting is named by its id, its setting path or its written key; a key
// that several settings share must be named by path.
TEST(Set, SettingPaths) {
  // Fixture files read from disk; the line numbers and literals the cases expect refer to their
  // contents.
  const std::string table = read_file(fixture("paths/table.lua"));
  const std::string builder = read_file(fixture("paths/builder.lua"));
  // A setting can be named by nested path, by id or by bare key. A bare key shared by two settings
  // is refused with both paths listed, and a setting whose decorator says enabled=false is
  // refused.
  const SetCase cases[] = {
      {"nested path", table, {}, {"colors.tab_bar.inactive_tab.bg_color=#000000"},
       "bg_color: \"#1a1b26\" → \"#000000\" (line 22)\n", replaced(table, "\"#1a1b26\"", "\"#000000\"")},
      {"path of a setting assigned twice: the last one", table, {}, {"font_size=15"},
       "font_size: 14 → 15 (line 27, the last of 2 assignments)\n", replaced(table, "= 14,", "= 15,")},
      {"id of a nested setting", table, {}, {"widget-colors--tab-bar--active-tab--bg-color=#111111"},
       "bg_color: \"#7aa2f7\" → \"#111111\" (line 18)\n", replaced(table, "\"#7aa2f7\"", "\"#111111\"")},
      {"the local data table by its id", table, {}, {"font-size-line-6=21"}, "font_size: 20 → 21 (line 6)\n",
       replaced(table, "= 20,", "= 21,")},
      {"builder path and single quotes kept", table, {}, {"colors.foreground=#ffffff"},
       "foreground: '#c0caf5' → '#ffffff' (line 14)\n", replaced(table, "'#c0caf5'", "'#ffffff'")},
      {"builder style by path", builder, {}, {"colors.foreground=#ffffff"},
       "config.colors.foreground: \"#c0caf5\" → \"#ffffff\" (line 5)\n", replaced(builder, "#c0caf5", "#ffffff")},
      {"a key two settings share", table, {}, {"bg_color=#000000"}, "", std::nullopt, 1,
       "Error: Cannot set 'bg_color' in {file}\n\nCaused by:\n    'bg_color' names 2 settings in this file "
       "(colors.tab_bar.active_tab.bg_color, colors.tab_bar.inactive_tab.bg_color); name one by its setting path\n"},
      {"a disabled setting is refused", builder, {}, {"font_size=14"}, "", std::nullopt, 1,
       "Error: Refused value '14' for 'font_size' (line 9)\n\nCaused by:\n    the setting is disabled: its "
       "decorator says enabled=false (line 8)\n"},
  };
  // Runs every path case on its own fresh copy.
  check_set_cases(cases);
}

// A scheme the file defines in its color_schemes table is a name WezTerm
// accepts; a typo is refused with the nearest names.
TEST(Set, SchemesTheFileDefines) {
  // The file defines "My Theme" in its own color_schemes table. set accepts that name and offers
  // it as the nearest match for the typo "My Thme".
  const std::string schemes =
      "local config = {}\n"
      "config.color_schemes = {\n"
      "  [\"My Theme\"] = { background = \"#000000\" },\n"
      "}\n"
      "-- <<TUNER-START>>\n"
      "-- @ui:color_scheme\n"
      "config.color_scheme = 'Tokyo Night'\n"
      "-- <<TUNER-END>>\n"
      "return config\n";
  // Success rewrites only the literal and keeps its single quotes. The typo is refused and leaves
  // the file untouched.
  const SetCase cases[] = {
      {"defined in the file", schemes, {}, {"color_scheme=My Theme"},
       "config.color_scheme: 'Tokyo Night' → 'My Theme' (line 7)\n", replaced(schemes, "'Tokyo Night'", "'My Theme'")},
      {"a typo", schemes, {}, {"color_scheme=My Thme"}, "", std::nullopt, 1,
       "Error: Refused value 'My Thme' for 'color_scheme' (line 7)\n\nCaused by:\n    'My Thme' is neither a built-in "
       "nor a user-defined colour scheme; did you mean 'My Theme'?\n"},
  };
  // Runs both scheme cases on their own copies.
  check_set_cases(cases);
}

// WezTerm also reads the schemes of colors/*.toml beside the configuration:
// by the name under [metadata], else the file's own name.
TEST(Set, SchemeFilesBesideTheConfig) {
  const std::string config =
      "local config = {}\n-- <<TUNER-START>>\n-- @ui:color_scheme\nconfig.color_scheme = 'Tokyo Night'\n"
      "-- <<TUNER-END>>\nreturn config\n";
  // Only the status and a fragment of standard error are checked here, not the full error text.
  struct Case {
    std::string value;
    int status;
    std::string err_contains;
  };
  // harbour.toml names its scheme under [metadata], so "Harbour Lights" is accepted. plain.toml
  // has no name, so its file name "plain" is used. "Harbor Lights" is refused, with the metadata
  // name as the suggestion.
  const Case cases[] = {
      {"Harbour Lights", 0, ""},
      {"plain", 0, ""},
      {"Harbor Lights", 1, "did you mean 'Harbour Lights'"},
  };
  // Each value is tried on a fresh directory that contains both scheme files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    const fs::path file = dir.path() / "wezterm.lua";
    write_file(file, config);
    // The scheme files sit in a colors directory beside the configuration, which is where set
    // looks for them.
    fs::create_directory(dir.path() / "colors");
    write_file(dir.path() / "colors" / "harbour.toml", "[metadata]\nname = \"Harbour Lights\"\n\n[colors]\nforeground = \"#ffffff\"\n");
    write_file(dir.path() / "colors" / "plain.toml", "[colors]\nbackground = \"#000000\"\n");
    const RunResult result = run_dialsmith({"set", file.string(), "color_scheme=" + c.value}, {{"NO_COLOR", "1"}});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.err_contains), std::string::npos) << result.err;
    // On success only the quoted literal changes and the single quotes stay; on failure the file
    // must keep its original bytes.
    const std::string expected = c.status == 0 ? replaced(config, "'Tokyo Night'", "'" + c.value + "'") : config;
    EXPECT_EQ(read_file(file), expected);
  }
}

// A dry run shows the change without writing. JSON output reports each change with its old and new
// text, the requested value and whether it was adjusted.
TEST(Set, DryRunAndJson) {
  // -n and -f are the short forms of --dry-run and --format. In the JSON case 14.4 becomes 14
  // because of step=1, so "adjusted" is true. The dry-run JSON of an unchanged value carries an
  // empty "diff".
  const SetCase cases[] = {
      {"dry run prints a diff and writes nothing", kSlider, {"--dry-run"}, {"config.font_size=14"},
       "--- a{file}\n+++ b{file}\n@@ -1,6 +1,6 @@\n local config = {}\n -- <<TUNER-START>>\n"
       " -- @ui:slider(min=8, max=72, step=1) type=int\n-config.font_size = 13\n+config.font_size = 14\n"
       " -- <<TUNER-END>>\n return config\n"},
      {"dry run keeps CRLF line ends in the diff", crlf(kSlider),
       {"--dry-run"}, {"config.font_size=14"},
       "--- a{file}\n+++ b{file}\n@@ -1,6 +1,6 @@\n local config = {}\r\n -- <<TUNER-START>>\r\n"
       " -- @ui:slider(min=8, max=72, step=1) type=int\r\n-config.font_size = 13\r\n+config.font_size = 14\r\n"
       " -- <<TUNER-END>>\r\n return config\r\n"},
      {"dry run of no change prints nothing", kSlider, {"-n"}, {"config.font_size=13"}, ""},
      {"json", kSlider, {"--format", "json"}, {"widget-font-size=14.4"},
       "{\n  \"file\": \"{file}\",\n  \"dry_run\": false,\n  \"written\": true,\n  \"changes\": [\n    {\n"
       "      \"key\": \"config.font_size\",\n      \"id\": \"widget-font-size\",\n      \"line\": 4,\n"
       "      \"old\": \"13\",\n      \"new\": \"14\",\n      \"value\": 14.0,\n      \"requested\": \"14.4\",\n"
       "      \"adjusted\": true,\n      \"unchanged\": false,\n      \"occurrences\": 1\n    }\n  ]\n}\n",
       replaced(kSlider, "= 13", "= 14")},
      {"json, dry run, unchanged", kSlider, {"-n", "-f", "json"}, {"config.font_size=13"},
       "{\n  \"file\": \"{file}\",\n  \"dry_run\": true,\n  \"written\": false,\n  \"changes\": [\n    {\n"
       "      \"key\": \"config.font_size\",\n      \"id\": \"widget-font-size\",\n      \"line\": 4,\n"
       "      \"old\": \"13\",\n      \"new\": \"13\",\n      \"value\": 13.0,\n      \"requested\": \"13\",\n"
       "      \"adjusted\": false,\n      \"unchanged\": true,\n      \"occurrences\": 1\n    }\n  ],\n"
       "  \"diff\": \"\"\n}\n"},
  };
  // Runs the dry-run and JSON cases on their own copies.
  check_set_cases(cases);
}

// Every refusal is an error report on standard error with status 1 (a
// malformed pair is a usage error, status 2), nothing on standard output,
// and the file byte-identical.
TEST(Set, ErrorsLeaveTheFileAlone) {
  // Appended to the two malformed-pair errors, which are usage errors with status 2.
  const std::string example = example_text();
  const std::string usage = "\n\nUsage: dialsmith set [OPTIONS] file pairs...\n\nFor more information, try "
                            "'dialsmith set --help'.\n";
  const SetCase cases[] = {
      {"unknown key", example, {}, {"config.font_sise=14"}, "", std::nullopt, 1,
       "Error: Cannot set 'config.font_sise' in {file}\n\nCaused by:\n    no setting 'config.font_sise' in this "
       "file; its settings are: config.font_size, config.line_height, config.color_scheme, "
       "config.colors.background, ui.tab_bar_theme\n"},
      {"refused value", example, {}, {"config.font_size=100"}, "", std::nullopt, 1,
       "Error: Refused value '100' for 'config.font_size' (line 20)\n\nCaused by:\n    value 100 is outside range "
       "[8, 32]\n"},
      {"not a number", example, {}, {"config.font_size=big"}, "", std::nullopt, 1,
       "Error: Refused value 'big' for 'config.font_size' (line 20)\n\nCaused by:\n    'big' is not a number\n"},
      {"not one of the options", example, {}, {"config.color_scheme=Nord"}, "", std::nullopt, 1,
       "Error: Refused value 'Nord' for 'config.color_scheme' (line 28)\n\nCaused by:\n    value 'Nord' is not in "
       "allowed options: Tokyo Night, Dracula (Official), Catppuccin Mocha, Solarized Light (Gogh)\n"},
      {"not editable", read_file(fixture("not_editable.lua")), {}, {"config.font=Fira Code"}, "", std::nullopt, 1,
       "Error: Cannot set 'config.font' (line 5): its value is not a literal dialsmith can edit\n\nCaused by:\n"
       "    the value is a call or an expression, not a single literal\n"},
      // All or nothing: the first pair is fine, the second is refused.
      {"several pairs, one refused", example, {}, {"config.font_size=14", "config.line_height=9"}, "", std::nullopt, 1,
       "Error: Refused value '9' for 'config.line_height' (line 23)\n\nCaused by:\n    value 9 is outside range "
       "[0.8, 2]\n"},
      {"no markers", "config.font_size = 13\n", {}, {"config.font_size=14"}, "", std::nullopt, 1,
       "Error: Cannot change {file}: its tuned settings cannot be read\n\nCaused by:\n    Config error: No tuner "
       "start marker found in configuration\n"},
      {"no =", kSlider, {}, {"config.font_size"}, "", std::nullopt, 2,
       "error: pairs: 'config.font_size' is not KEY=VALUE: it has no '='" + usage},
      {"empty key", kSlider, {}, {"=14"}, "", std::nullopt, 2,
       "error: pairs: '=14' is not KEY=VALUE: the key before '=' is empty" + usage},
      {"control characters are escaped", kSlider, {}, {"config.font_size=\x1b[2J"}, "", std::nullopt, 1,
       "Error: Refused value '\\u{1b}[2J' for 'config.font_size' (line 4)\n\nCaused by:\n    '\\u{1b}[2J' is not a "
       "number\n"},
  };
  // Runs the refusal cases; check_set_cases also confirms the file is unchanged and no temporary
  // file is left.
  check_set_cases(cases);
}

// The toggle, font and colour scheme kinds go through the same path: bare
// decorators (the kind gives the value type), their own refusals.
const std::string kNewKinds =
    "local config = {}\n"
    "-- <<TUNER-START>>\n"
    "-- @ui:toggle\n"
    "config.enable_tab_bar = false\n"
    "-- @ui:font\n"
    "config.font_family = 'JetBrains Mono'\n"
    "-- @ui:color_scheme\n"
    "config.color_scheme = \"Dracula\"\n"
    "-- <<TUNER-END>>\n"
    "return config\n";

TEST(Set, NewKindsThroughTheSamePath) {
  // Builds the common refusal text. `line` is the line of the assignment, not of its decorator.
  const auto refused = [](const std::string& value, const std::string& key, int line, const std::string& why) {
    return "Error: Refused value '" + value + "' for '" + key + "' (line " + std::to_string(line) +
           ")\n\nCaused by:\n    " + why + "\n";
  };
  // A toggle accepts only the lowercase words true and false, so "yes", "1" and "True" are
  // refused. The font family keeps its single quotes, and "Dracula" is replaced by "Dracula
  // (Official)" when the setting is named by its widget id.
  const SetCase cases[] = {
      {"toggle", kNewKinds, {}, {"config.enable_tab_bar=true"}, "config.enable_tab_bar: false → true (line 4)\n",
       replaced(kNewKinds, "= false", "= true")},
      {"font family keeps its quotes", kNewKinds, {}, {"config.font_family=Fira Code"},
       "config.font_family: 'JetBrains Mono' → 'Fira Code' (line 6)\n",
       replaced(kNewKinds, "'JetBrains Mono'", "'Fira Code'")},
      {"built-in scheme by alias", kNewKinds, {}, {"widget-color-scheme=Dracula (Official)"},
       "config.color_scheme: \"Dracula\" → \"Dracula (Official)\" (line 8)\n",
       replaced(kNewKinds, "\"Dracula\"", "\"Dracula (Official)\"")},
      {"yes is no boolean", kNewKinds, {}, {"config.enable_tab_bar=yes"}, "", std::nullopt, 1,
       refused("yes", "config.enable_tab_bar", 4, "'yes' is not a boolean: the accepted words are true and false")},
      {"1 is no boolean", kNewKinds, {}, {"config.enable_tab_bar=1"}, "", std::nullopt, 1,
       refused("1", "config.enable_tab_bar", 4, "'1' is not a boolean: the accepted words are true and false")},
      {"True is no boolean", kNewKinds, {}, {"config.enable_tab_bar=True"}, "", std::nullopt, 1,
       refused("True", "config.enable_tab_bar", 4, "'True' is not a boolean: the accepted words are true and false")},
      {"empty family", kNewKinds, {}, {"config.font_family="}, "", std::nullopt, 1,
       refused("", "config.font_family", 6, "font family must not be empty")},
      {"unknown scheme", kNewKinds, {}, {"config.color_scheme=Tokyo Nite"}, "", std::nullopt, 1,
       refused("Tokyo Nite", "config.color_scheme", 8,
               "'Tokyo Nite' is not a built-in colour scheme; did you mean 'Tokyo Night'?")},
  };
  // Runs the new-kind cases on their own copies.
  check_set_cases(cases);
}

// The path does not exist, so the read fails before any setting is looked at.
TEST(Set, UnreadableFile) {
  TempDir dir;
  const std::string missing = (dir.path() / "missing.lua").string();
  const RunResult result = run_dialsmith({"set", missing, "config.font_size=14"});
  EXPECT_EQ(result.out, "");
  // The cause is the operating system's "not found" error, reported with its error number 2.
  EXPECT_EQ(result.err,
            "Error: Failed to read configuration file\n\nCaused by:\n    No such file or directory (os error 2)\n");
  EXPECT_EQ(result.status, 1);
  // An empty directory shows that set created neither the missing file nor a temporary file.
  EXPECT_TRUE(dir.names().empty());
}

// A symlinked config (as dotfile managers make them) is written at its
// target; the link stays a link.
TEST(Set, SymlinkIsWrittenAtItsTarget) {
  // The target and the link live in the same directory.
  TempDir dir;
  const fs::path target = dir.path() / "dotfiles-wezterm.lua";
  const fs::path link = dir.path() / "wezterm.lua";
  write_file(target, kSlider);
  // The link holds the relative name "dotfiles-wezterm.lua", so it resolves against its own
  // directory.
  fs::create_symlink(target.filename(), link);
  const RunResult result = run_dialsmith({"set", link.string(), "config.font_size=15"});
  EXPECT_EQ(result.out, "config.font_size: 13 → 15 (line 4)\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // The link must still be a link pointing at the same name, not turned into a regular file by the
  // write.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), target.filename());
  // The new text lands in the target file.
  EXPECT_EQ(read_file(target), replaced(kSlider, "= 13", "= 15"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"dotfiles-wezterm.lua", "wezterm.lua"}));
}

// Replacing a file with several hard links would split them: refused, and
// every link keeps the old text.
TEST(Set, HardLinkedFileIsRefused) {
  // The configuration gets a second name through a hard link.
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  const fs::path other = dir.path() / "other.lua";
  write_file(file, kSlider);
  // The file now has a link count of 2.
  fs::create_hard_link(file, other);
  const RunResult result = run_dialsmith({"set", file.string(), "config.font_size=15"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: Failed to write " + file.string() + "\n\nCaused by:\n    " + file.string() +
                            " has 2 hard links; replacing it would leave the other links with the old text, so "
                            "nothing was written (make it a single file or a symlink first)\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(file), kSlider);
  // A link count still at 2 shows the file was not replaced, so both names still share the old
  // text.
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"other.lua", "wezterm.lua"}));
}

// The output of set is what inspect then reads: the new value is there.
TEST(Set, InspectSeesTheNewValue) {
  // Checks that a file written by set can then be read by the inspect command.
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, kTable);
  // ASSERT stops the test here if set fails, so inspect never runs on an unchanged file.
  ASSERT_EQ(run_dialsmith({"set", file.string(), "color_scheme=Tokyo Night"}).status, 0);
  const RunResult inspected = run_dialsmith({"inspect", file.string()});
  // nlohmann::json::parse throws when the output is not JSON, and the test then fails with that
  // error.
  const nlohmann::json doc = nlohmann::json::parse(inspected.out);
  // The size is asserted before indexing, so [1] below never reads past the end.
  ASSERT_EQ(doc["widgets"].size(), 2u) << inspected.out;
  // Index 1 is expected to be the color_scheme entry, the second decorated setting in kTable.
  EXPECT_EQ(doc["widgets"][1]["value"], "Tokyo Night");
  // The written file must raise no problems when inspect reads it.
  EXPECT_EQ(doc["problems"], nlohmann::json::array());
}

}  // namespace
}  // namespace dialsmith::testing
