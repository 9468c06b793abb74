// End-to-end: annotate prints the lines it would add, writes them with
// --write, and leaves a file that parses, validates and annotates to itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e_cases.h"
#include "test_files.h"

namespace dialsmith::testing {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed at the end.
class AnnotateE2E : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX of the buffer in place and creates the directory, so the
  // string must be writable and afterwards holds the real path; a null return stops the test
  // before it uses a directory that does not exist.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dialsmith-annotate-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // Removes the directory with everything the test copied or wrote into it, so no test sees
  // another's files.
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of a fixture (or of `text`) in the test's directory, or in `sub`
  // below it.
  fs::path copy_fixture(const std::string& name, const std::string& sub = "") {
    // create_directories does nothing when sub is empty or already exists; only the file name of
    // `name` is kept, so "annotate/builder.lua" becomes dir_/sub/builder.lua.
    fs::create_directories(dir_ / sub);
    const fs::path path = dir_ / sub / fs::path(name).filename();
    // copy_file fails when the target already exists, so a fixture can be copied once per
    // directory per test; the loop of WriteThenParseValidateAndRunAgain removes its "case"
    // directory after each case.
    fs::copy_file(fixture(name), path);
    return path;
  }
  fs::path file_with(const std::string& name, const std::string& text) {
    // The text is written exactly as given, for inputs too small to keep as fixtures.
    write_file(dir_ / name, text);
    return dir_ / name;
  }

  fs::path dir_;
};

// What parse says of the entries it found.
std::string found(std::size_t n) { return "✅ Found " + std::to_string(n) + " widget definitions\n"; }

// The decorator lines annotate should insert, one per kind; they are spliced into builder_diff and
// compared with the "decorator" field of the JSON report.
const std::string kFont =
    R"x(-- @ui:font(tooltip="Main font and its fallbacks, written with wezterm.font(...) or wezterm.font_with_fallback(...).") type=string)x";
const std::string kFontSize =
    R"x(-- @ui:slider(min=6, max=36, step=0.5, tooltip="Base text size; fractional sizes are fine."))x";
const std::string kOpacity =
    R"x(-- @ui:slider(min=0, max=1, step=0.01, tooltip="Opacity of the window background; below 1 needs a compositor."))x";
const std::string kCursor =
    R"x(-- @ui:select(options="BlinkingBlock, SteadyBlock, BlinkingUnderline, SteadyUnderline, BlinkingBar, SteadyBar", tooltip="Cursor shape and blinking used unless a program asks for another.") type=string)x";
const std::string kScheme =
    R"x(-- @ui:color_scheme(tooltip="Name of a built-in or custom colour scheme; case-sensitive.") type=string)x";
const std::string kHideTabBar =
    R"x(-- @ui:toggle(tooltip="Hide the tab bar while the window has a single tab.") type=bool)x";

// The path is absolute, so "--- a" + path gives "--- a/tmp/…". The hunk grows from 15 lines to 25:
// ten added lines, the two markers and eight decorators; the end marker goes inside the colors
// table, after its last annotated entry and before the closing brace.
std::string builder_diff(const std::string& path) {
  return "--- a" + path + "\n+++ b" + path +
         "\n"
         "@@ -1,15 +1,25 @@\n"
         " local wezterm = require(\"wezterm\")\n"
         " local config = wezterm.config_builder()\n"
         " \n"
         "+-- <<TUNER-START>>\n"
         "+" + kFont + "\n"
         " config.font = wezterm.font(\"JetBrains Mono\")\n"
         "+" + kFontSize + "\n"
         " config.font_size = 13\n"
         "+" + kOpacity + "\n"
         " config.window_background_opacity = 0.95\n"
         "+" + kCursor + "\n"
         " config.default_cursor_style = \"BlinkingBar\"\n"
         "+" + kScheme + "\n"
         " config.color_scheme = \"Tokyo Night\"\n"
         "+" + kHideTabBar + "\n"
         " config.hide_tab_bar_if_only_one_tab = true\n"
         " config.colors = {\n"
         "+  -- @ui:color_picker(format=\"hex\", tooltip=\"Default text colour.\") type=color\n"
         "   foreground = \"#c0caf5\",\n"
         "+  -- @ui:color_picker(format=\"hex\", tooltip=\"Default background colour.\") type=color\n"
         "   background = \"#1a1b26\",\n"
         "+  -- <<TUNER-END>>\n"
         " }\n"
         " \n"
         " return config\n";
}
// 8 = 2 sliders + 1 select + 2 colour pickers + 1 toggle + 1 font + 1 colour scheme; the dry run
// prints the same tally, but beginning with "Would annotate".
const std::string kBuilderSummary =
    "Annotated 8 settings: 2 sliders, 1 select, 2 colour pickers, 1 toggle, 1 font, 1 colour scheme\n";

// Without --write the diff goes to standard output, followed by the tally, and the file stays byte
// for byte as it was.
TEST_F(AnnotateE2E, DryRunPrintsTheDiffAndWritesNothing) {
  const fs::path file = copy_fixture("annotate/builder.lua");
  const std::string before = read_file(file);
  const RunResult result = run_dialsmith({"annotate", file.string()});
  EXPECT_EQ(result.out, builder_diff(file.string()) +
                            "Would annotate 8 settings: 2 sliders, 1 select, 2 colour pickers, 1 toggle, 1 font, "
                            "1 colour scheme\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(file), before);
}

// --write adds the lines; then parse counts what was annotated, validate
// finds nothing wrong, and a second run adds nothing. The table-style fixture
// has a byte-order mark, CRLF line ends and no final newline.
TEST_F(AnnotateE2E, WriteThenParseValidateAndRunAgain) {
  struct Case {
    std::string fixture;
    std::string summary;
    std::size_t annotated;
  };
  // The count for each case is what parse must later find. The table fixture also reports the
  // value it left unannotated.
  const Case cases[] = {
      {"annotate/builder.lua", kBuilderSummary, 8},
      {"annotate/table.lua",
       "Annotated 9 settings: 5 sliders, 1 colour picker, 1 toggle, 1 font, 1 colour scheme\n"
       "Skipped 1: 1 colour not written #rrggbb\n",
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const fs::path file = copy_fixture(c.fixture, "case");
    const std::string before = read_file(file);
    // A mode other than the usual default, so the check after the write shows that the file kept
    // its mode and was not recreated with the default one.
    const fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, perms);

    const RunResult written = run_dialsmith({"annotate", "--write", file.string()});
    EXPECT_EQ(written.out, c.summary + "Wrote " + file.string() + ".\n");
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(written.status, 0);
    const std::string after = read_file(file);
    EXPECT_NE(after, before);
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, perms);
    // The file sits alone in its own "case" directory, so any count other than 1 means the write
    // left a temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "a temporary file is left";

    const RunResult parsed = run_dialsmith({"parse", "--format", "json", file.string()});
    EXPECT_EQ(parsed.status, 0);
    // parse must report exactly as many widget definitions as annotate added.
    EXPECT_NE(parsed.out.find(found(c.annotated)), std::string::npos) << parsed.out;

    const RunResult validated = run_dialsmith({"validate", "--strict", "--all", file.string()});
    EXPECT_EQ(validated.status, 0) << validated.out;
    EXPECT_NE(validated.out.find("- All widgets created successfully\n"), std::string::npos) << validated.out;

    // A second --write on the annotated file must add nothing. Only its first line is compared,
    // because a report of skipped values may follow it.
    const RunResult again = run_dialsmith({"annotate", "--write", file.string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.substr(0, again.out.find('\n') + 1),
              "Nothing to annotate.\n");
    EXPECT_EQ(read_file(file), after);
    // Empties the place for the next case, so its copy does not collide and the entry count at the
    // check above still starts from one file.
    fs::remove_all(file.parent_path());
  }
}

// The JSON report holds the same diff as the text one, and written is false while --write is
// absent.
TEST_F(AnnotateE2E, Json) {
  const fs::path file = copy_fixture("annotate/builder.lua");
  const RunResult result = run_dialsmith({"annotate", "--format", "json", file.string()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["diff"], builder_diff(file.string()));
  EXPECT_EQ(json["written"], false);
  ASSERT_EQ(json["annotated"].size(), 8u);
  EXPECT_EQ(json["annotated"][1],
            (nlohmann::json{{"key", "config.font_size"}, {"setting", "font_size"}, {"line", 5}, {"kind", "slider"},
                            {"decorator", kFontSize}}));
  // Entries come in file order: font first, the toggle sixth, and then the colour pickers inside
  // the colors table.
  EXPECT_EQ(json["annotated"][0]["kind"], "font");
  EXPECT_EQ(json["annotated"][5]["kind"], "toggle");
  EXPECT_EQ(json["annotated"][6]["key"], "foreground");
  // A nested entry's key is its bare field name; its setting carries the table path.
  EXPECT_EQ(json["annotated"][6]["setting"], "colors.foreground");
  EXPECT_EQ(json["annotated"][6]["kind"], "color_picker");
  EXPECT_EQ(json["skipped"], nlohmann::json::array());
  // "skipped" is an empty object, not an absent key, when nothing was skipped.
  EXPECT_EQ(json["counts"], (nlohmann::json{{"annotated", 8},
                                            {"slider", 2},
                                            {"select", 1},
                                            {"color_picker", 2},
                                            {"toggle", 1},
                                            {"font", 1},
                                            {"color_scheme", 1},
                                            {"skipped", nlohmann::json::object()}}));

  // The earlier run was a dry run, so this run does write and reports written true.
  const RunResult written = run_dialsmith({"annotate", "--write", "--format", "json", file.string()});
  EXPECT_EQ(nlohmann::json::parse(written.out)["written"], true);
}

// Each Case gives a name, the arguments, the expected standard output and, where present, the
// status and the standard error.
TEST_F(AnnotateE2E, Messages) {
  // A table value and a removed setting are both skipped, so nothing is annotated and --write must
  // leave the file unchanged.
  const fs::path nothing = file_with("nothing.lua", "return {\n  keys = {},\n  font_antialias = 'Subpixel',\n}\n");
  // The markers exist but enclose nothing; the two known settings lie outside them, so they are
  // counted and not annotated.
  const fs::path outside = file_with("outside.lua",
                                     "local config = {}\nconfig.font_size = 13\n-- <<TUNER-START>>\n"
                                     "-- <<TUNER-END>>\nconfig.max_fps = 120\nreturn config\n");
  // A start marker with no end marker fails with status 1 and prints nothing on standard output.
  const fs::path one_marker = file_with("one_marker.lua", "-- <<TUNER-START>>\nconfig.font_size = 13\n");
  const fs::path control = file_with("control.lua", "config.font_size = 13 -- \x1b]0;pwned\x07\n");
  // Never created, so the read fails with os error 2.
  const std::string missing = (dir_ / "missing.lua").string();
  const Case cases[] = {
      {"nothing to annotate",
       {"annotate", "--write", nothing.string()},
       "Nothing to annotate.\n"
       "Skipped 2: 1 table or function, 1 setting WezTerm no longer has\n"},
      {"settings outside the markers",
       {"annotate", outside.string()},
       "Nothing to annotate.\n"
       "2 known settings lie outside the tuner region.\n"},
      {"one marker",
       {"annotate", one_marker.string()},
       "",
       1,
       "Error: Failed to annotate " + one_marker.string() +
           "\n\nCaused by:\n    Config error: The file has a tuner start marker but no end marker\n"},
      {"unreadable file",
       {"annotate", missing},
       "",
       1,
       "Error: Failed to read configuration file\n\nCaused by:\n    No such file or directory (os error 2)\n"},
      {"control characters of the file are escaped",
       {"annotate", control.string()},
       "--- a" + control.string() + "\n+++ b" + control.string() +
           "\n@@ -1 +1,4 @@\n+-- <<TUNER-START>>\n+" + kFontSize +
           "\n config.font_size = 13 -- \\u{1b}]0;pwned\\u{7}\n+-- <<TUNER-END>>\n"
           "Would annotate 1 setting: 1 slider\n"},
  };
  check_cases(cases);
  // The failed --write run left the file exactly as written.
  EXPECT_EQ(read_file(nothing), "return {\n  keys = {},\n  font_antialias = 'Subpixel',\n}\n");
}

// The diff of a CRLF file keeps its CRLF line ends, as set's does, so it
// still applies to the file; no carriage return is shown escaped.
TEST_F(AnnotateE2E, DiffOfACrlfFileKeepsItsLineEnds) {
  // table.lua has CRLF line ends and tab indentation; added lines must end in \r\n, and \r is not
  // escaped the way the control bytes in Messages are.
  const fs::path file = copy_fixture("annotate/table.lua");
  const RunResult result = run_dialsmith({"annotate", file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\n+\t-- <<TUNER-START>>\r\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("\\u{d}"), std::string::npos) << result.out;
}

// What annotate adds is what set (and the tuner page) edits: font size,
// opacity, cursor style, colour scheme and colours change in place, an
// integer setting stays whole.
TEST_F(AnnotateE2E, AnnotatedSettingsCanBeTuned) {
  // set must find the settings annotate marked in each file style.
  const fs::path file = copy_fixture("annotate/table.lua");
  ASSERT_EQ(run_dialsmith({"annotate", "--write", file.string()}).status, 0);
  const RunResult set = run_dialsmith({"set", file.string(), "font_size=14", "initial_cols=81.4",
                                       "color_scheme=Tokyo Night", "left=7", "cursor_bg=#123456"});
  EXPECT_EQ(set.status, 0) << set.out << set.err;
  const std::string after = read_file(file);
  // Each edited line keeps its trailing comment, its single quotes and its comma.
  // initial_cols=81.4 is written as 81 because the setting takes whole numbers.
  for (const char* line : {"\tfont_size = 14, -- points\r\n", "\tinitial_cols = 81,\r\n",
                           "\tcolor_scheme = 'Tokyo Night',\r\n", "\t\tleft = 7,\r\n",
                           "\t\tcursor_bg = '#123456',\r\n"}) {
    EXPECT_NE(after.find(line), std::string::npos) << line;
  }

  const fs::path builder = copy_fixture("annotate/builder.lua");
  ASSERT_EQ(run_dialsmith({"annotate", "--write", builder.string()}).status, 0);
  const RunResult set_builder =
      run_dialsmith({"set", builder.string(), "config.window_background_opacity=0.8",
                     "config.default_cursor_style=SteadyBar", "foreground=#ffffff"});
  EXPECT_EQ(set_builder.status, 0) << set_builder.out << set_builder.err;
  const std::string tuned = read_file(builder);
  // In builder style, values keep double quotes and the config.* lines get no comma.
  for (const char* line : {"config.window_background_opacity = 0.8\n", "config.default_cursor_style = \"SteadyBar\"\n",
                           "  foreground = \"#ffffff\",\n"}) {
    EXPECT_NE(tuned.find(line), std::string::npos) << line;
  }
}

// A symlinked config is written at its target; the link stays a link.
TEST_F(AnnotateE2E, WritesThroughASymlink) {
  // Written through the link: the link is still a symlink afterwards, and the markers are in its
  // target.
  const fs::path target = copy_fixture("annotate/builder.lua");
  const fs::path link = dir_ / "link.lua";
  fs::create_symlink(target, link);
  const RunResult result = run_dialsmith({"annotate", "--write", link.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(read_file(target).find("-- <<TUNER-START>>"), std::string::npos);
}

// The example, with its decorators and markers taken out, annotates to a
// file that parses to exactly the annotated settings and validates.
TEST_F(AnnotateE2E, ExampleWithoutItsDecorators) {
  // Drops only decorator and marker lines that start at column 0. getline strips the line ends, so
  // the rebuilt text has LF ends and a final newline.
  std::istringstream in(read_file(example("wezterm.lua")));
  std::string plain;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("-- @ui:") || line.starts_with("-- <<TUNER-")) continue;
    plain += line + "\n";
  }
  const fs::path file = file_with("wezterm.lua", plain);
  const RunResult result = run_dialsmith({"annotate", "--write", "--format", "json", file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  std::vector<std::string> keys;
  for (const nlohmann::json& a : json["annotated"]) keys.push_back(a["key"]);
  // These are all the settings annotate recognises in the example, in file order.
  EXPECT_EQ(keys, (std::vector<std::string>{"config.initial_cols", "config.initial_rows",
                                            "config.window_close_confirmation", "config.hide_tab_bar_if_only_one_tab",
                                            "config.font_size", "config.line_height", "config.font",
                                            "config.color_scheme", "config.colors.background"}));

  const RunResult parsed = run_dialsmith({"parse", "--format", "json", file.string()});
  EXPECT_NE(parsed.out.find(found(keys.size())), std::string::npos) << parsed.out;
  const RunResult validated = run_dialsmith({"validate", "--strict", "--all", file.string()});
  EXPECT_EQ(validated.status, 0) << validated.out;
  EXPECT_NE(validated.out.find("- All widgets created successfully\n"), std::string::npos) << validated.out;
  const std::string after = read_file(file);
  // A second annotation of the annotated example must leave it byte for byte the same.
  EXPECT_EQ(run_dialsmith({"annotate", "--write", file.string()}).status, 0);
  EXPECT_EQ(read_file(file), after);
}

}  // namespace
}  // namespace dialsmith::testing
