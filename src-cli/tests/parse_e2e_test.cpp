// End-to-end: the parse command's json and yaml output, its scanner error,
// and the log lines the scanner's warnings become.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "dialsmith_core/scan/scanner.h"
#include "subprocess.h"
#include "test_files.h"

namespace dialsmith::testing {
namespace {

// Every parse run prints this heading first on standard output, before any log line or count, and
// it stays there even when the scan then fails.
const std::string kHeading = "📝 Parsing configuration file...\n";

// The entries keep their values as source text, such as "13" and a string with its quotes.
// Decorator numbers become floats, so min=8 reads as 8.0, and a trailing type=int lands in
// params.type. A built-in ui_type is a plain string, while an unknown one is an object under
// "custom".
TEST(Parse, JsonOfTheExample) {
  const auto result = run_dialsmith({"parse", "--format", "json", example("wezterm.lua")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kHeading + R"json(✅ Found 5 widget definitions
[
  {
    "key": "config.font_size",
    "value": "13",
    "annotation": {
      "ui_type": "slider",
      "params": {
        "min": 8.0,
        "max": 32.0,
        "step": 1.0,
        "tooltip": "Font size in points",
        "type": "int"
      }
    },
    "decorator": "-- @ui:slider(min=8, max=32, step=1, tooltip=\"Font size in points\") type=int"
  },
  {
    "key": "config.line_height",
    "value": "1.15",
    "annotation": {
      "ui_type": "slider",
      "params": {
        "min": 0.8,
        "max": 2.0,
        "step": 0.05
      }
    },
    "decorator": "-- @ui:slider(min=0.8, max=2.0, step=0.05)"
  },
  {
    "key": "config.color_scheme",
    "value": "\"Tokyo Night\"",
    "annotation": {
      "ui_type": "select",
      "params": {
        "options": "Tokyo Night, Dracula (Official), Catppuccin Mocha, Solarized Light (Gogh)",
        "type": "string"
      }
    },
    "decorator": "-- @ui:select(options=\"Tokyo Night, Dracula (Official), Catppuccin Mocha, Solarized Light (Gogh)\") type=string"
  },
  {
    "key": "config.colors.background",
    "value": "\"#1a1b26\"",
    "annotation": {
      "ui_type": "color_picker",
      "params": {
        "format": "hex",
        "alpha": false,
        "type": "color"
      }
    },
    "decorator": "-- @ui:color_picker(format=\"hex\", alpha=false) type=color"
  },
  {
    "key": "ui.tab_bar_theme",
    "value": "\"tokyonight\"",
    "annotation": {
      "ui_type": {
        "custom": "theme_selector"
      },
      "params": {
        "themes": "builtin",
        "filter": "all",
        "type": "string"
      }
    },
    "decorator": "-- @ui:theme_selector(themes=\"builtin\", filter=\"all\") type=string"
  }
]
)json");
}

// -l and --layout leave these outputs unchanged. yaml prints its placeholder line after the count,
// and an empty region gives a count of 0 and [].
TEST(Parse, FormatsAndEmptyRegion) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"parse", "-f", "json", fixture("empty_region.lua")}, kHeading + "✅ Found 0 widget definitions\n[]\n"},
      {{"parse", "--layout", "-f", "json", fixture("empty_region.lua")},
       kHeading + "✅ Found 0 widget definitions\n[]\n"},
      {{"parse", "-f", "yaml", example("wezterm.lua")},
       kHeading + "✅ Found 5 widget definitions\nYAML output not yet implemented\n"},
      {{"parse", "-l", "-f", "yaml", example("wezterm.lua")},
       kHeading + "✅ Found 5 widget definitions\nYAML output not yet implemented\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_dialsmith(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

// Format names match only as exact lowercase json or yaml. Any other spelling still exits 0 with
// heading and count, but prints neither the entries nor the yaml placeholder.
TEST(Parse, OtherFormatsAreNotJson) {
  for (const char* format : {"JSON", "xml", "table", "Yaml"}) {
    const auto result = run_dialsmith({"parse", "-f", format, example("wezterm.lua")});
    EXPECT_EQ(result.status, 0) << format << ": " << result.err;
    // rfind with position 0 returns 0 only when the output starts with the heading and count.
    EXPECT_EQ(result.out.rfind(kHeading + "✅ Found 5 widget definitions\n", 0), 0u) << format;
    EXPECT_EQ(result.out.find("\"key\""), std::string::npos) << format;
    EXPECT_EQ(result.out.find("YAML output"), std::string::npos) << format;
  }
}

// The heading is already on standard output when the scan fails. Status 1 and the error chain,
// with its "Caused by" cause, go to standard error.
TEST(Parse, ScannerErrorIsReportedWithItsCause) {
  const auto result = run_dialsmith({"parse", "-f", "json", fixture("no_markers.lua")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kHeading);
  EXPECT_EQ(result.err,
            "Error: Failed to parse configuration annotations\n\nCaused by:\n"
            "    Config error: No tuner start marker found in configuration\n");
}

// "<time> <level> <target>: <message>" with the time in RFC 3339 UTC, six
// fractional digits.
const std::string kTimestamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)";

// A decorator that fails to parse is not fatal. It becomes a WARN log line on standard output
// between the heading and the count, at every level including the default.
TEST(Parse, FailedDecoratorBecomesAWarningLineBeforeTheCount) {
  const std::string warning =
      "Failed to parse decorator '-- @ui:slider': Missing required parameter: min/max for slider";
  for (const char* level_flag : {"", "-v", "-d"}) {
    std::vector<std::string> args{"parse", "-f", "json", fixture("failing_decorator.lua")};
    // The empty flag stands for the default level, so that run adds no argument. The others append
    // the flag after the file name.
    if (*level_flag != '\0') args.push_back(level_flag);
    const auto result = run_dialsmith(args);
    EXPECT_EQ(result.status, 0) << level_flag;
    // With -v or -d the start-up's eight registration events (seven kinds
    // and the count) come first.
    const std::string registration = *level_flag == '\0' ? "" : "(" + kTimestamp + "  INFO [^\n]*\n){8}";
    // The level is padded to five columns, so INFO and WARN follow the timestamp after two spaces.
    // [^]* is ECMAScript for any run of characters including newlines, and the JSON brackets are
    // escaped for the regex.
    const std::regex layout(registration + kHeading + kTimestamp + "  WARN dialsmith_core::parser: " + warning + "\n" +
                            "✅ Found 1 widget definitions\n\\[\n  \\{\n    \"key\": \"config.window_background_opacity\"[^]*");
    EXPECT_TRUE(std::regex_match(result.out, layout)) << level_flag << "\n" << result.out;
  }
}

// A file large enough to be scanned on several threads prints what a scan
// on one thread finds: every warning, in line order, before the count, then
// the entries' JSON in file order.
TEST(Parse, ALargeFileGivesWhatTheScanFinds) {
  // The loop runs until the text passes 3 MiB. Every 997th pass, starting with i=0, adds a slider
  // without max so it fails. Every 499th adds a CRLF colour picker, a blank line and a non-literal
  // assignment. Every pass adds an indented slider and its assignment.
  std::string text = "local config = {}\n-- <<TUNER-START>>\n";
  for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) {
    const std::string n = std::to_string(i);
    if (i % 997 == 0) text += "-- @ui:slider(min=" + n + ")\nconfig.broken_" + n + " = 1\n";
    if (i % 499 == 0) text += "-- @ui:color_picker\r\n\r\nconfig.colors = config.colors or {}\r\n";
    text += "  -- @ui:slider(min=0, max=" + n + ", label=\"size " + n + "\")\n";
    text += "config.size_" + n + " = " + std::to_string(i % 100) + "\n\n";
  }
  text += "-- <<TUNER-END>>\nreturn config\n";
  TempDir dir("large");
  const fs::path file = dir.path() / "large.lua";
  write_file(file, text);

  // The in-process scan is the reference: the command must print exactly what it finds, however
  // the work is split.
  auto scanned = dialsmith_core::parser::scan_annotations(text);
  ASSERT_TRUE(scanned.has_value());
  std::string expected_log;
  for (const auto& problem : scanned->problems) {
    // Only failed decorators become log lines; other problem kinds are not printed by parse.
    if (problem.kind != dialsmith_core::parser::ScanProblem::Kind::DecoratorFailed) continue;
    expected_log += "<time>  WARN dialsmith_core::parser: Failed to parse decorator '" + problem.decorator +
                    "': " + problem.message + "\n";
  }
  // Without at least one warning, the log comparison below would hold trivially.
  ASSERT_GT(expected_log.size(), 0u);

  const auto result = run_dialsmith({"parse", "--format", "json", file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string found = "✅ Found " + std::to_string(scanned->entries.size()) + " widget definitions\n";
  const std::size_t at = result.out.find(found);
  ASSERT_NE(at, std::string::npos);
  // Timestamps differ per run, so each one is replaced by the same placeholder used when building
  // expected_log.
  EXPECT_EQ(std::regex_replace(result.out.substr(0, at), std::regex(kTimestamp), "<time>"), kHeading + expected_log);
  // After the count comes the library's JSON of the same entries and one newline. EXPECT_TRUE
  // reports only the expression on failure, not the multi-megabyte strings.
  EXPECT_TRUE(result.out.substr(at + found.size()) == dialsmith_core::parser::to_json_string(scanned->entries) + "\n");

  // validate --all prints the same warnings, in the same order, after its own heading and before
  // its first ✅, and reports the same entry count.
  const auto validated = run_dialsmith({"validate", "--all", file.string()});
  EXPECT_EQ(validated.status, 0) << validated.err;
  EXPECT_NE(validated.out.find("- " + std::to_string(scanned->entries.size()) + " widget definitions found\n"),
            std::string::npos);
  EXPECT_EQ(std::regex_replace(validated.out.substr(0, validated.out.find("✅")), std::regex(kTimestamp), "<time>"),
            "🔍 Validating configuration...\n" + expected_log);
}

// An empty NO_COLOR still leaves the log lines coloured. A non-empty one removes colour even when
// CLICOLOR_FORCE is set.
TEST(Parse, LogLinesAreColouredUnlessNoColorIsNonEmpty) {
  struct Case {
    std::vector<Env> env;
    bool coloured;
  };
  const Case cases[] = {
      {{}, true},
      {{{"NO_COLOR", ""}}, true},
      {{{"NO_COLOR", "1"}}, false},
      {{{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto result = run_dialsmith({"parse", "-f", "yaml", fixture("failing_decorator.lua")}, cases[i].env);
    // The timestamp and target are dim (ESC[2m), the level is yellow (ESC[33m), and each part is
    // reset with ESC[0m.
    const std::string coloured = "\x1b\\[2m" + kTimestamp + "\x1b\\[0m \x1b\\[33m WARN\x1b\\[0m \x1b\\[2mdialsmith_core::parser\x1b\\[0m: Failed";
    const std::string plain = kTimestamp + "  WARN dialsmith_core::parser: Failed";
    EXPECT_TRUE(std::regex_search(result.out, std::regex(cases[i].coloured ? coloured : plain)))
        << "case " << i << "\n" << result.out;
  }
}

TEST(Parse, ControlCharactersFromTheFileNeverReachTheTerminal) {
  const auto result = run_dialsmith({"parse", "-f", "json", fixture("control_chars.lua")});
  EXPECT_EQ(result.status, 0);
  const std::string escaped =
      R"x(Failed to parse decorator '-- @ui:select(label="\u{1b}]0;pwned\u{7}\u{1b}[31mred\u{9b}2J\u{c}\u{7f}")': )x"
      "Missing required parameter: options for select\n";
  EXPECT_NE(result.out.find(escaped), std::string::npos) << result.out;
  for (char c : result.out) {
    // The cast keeps UTF-8 bytes of the heading's emoji at 0x80 or above, so they pass the check
    // instead of turning negative.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "control byte " << int(byte) << " in output";
  }
  // This two-byte UTF-8 control character passes the byte loop, because both bytes are at or above
  // 0x20, so its sequence is searched for on its own.
  EXPECT_EQ(result.out.find("\xc2\x9b"), std::string::npos);
}

}  // namespace
}  // namespace dialsmith::testing
