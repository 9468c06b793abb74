// End-to-end: what no input may do. A file beyond the size limit is refused,
// /dev/zero stops at the limit, running out of memory ends with the error
// report and status 1 (keeping what was already printed), and no file text,
// path or argument reaches the terminal unescaped.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialsmith_core/text/unicode.h"
#include "e2e_cases.h"
#include "app/front_error.h"

namespace dialsmith::testing {
namespace {

using namespace std::chrono_literals;

// 64 * kMiB is 67108864, the byte limit quoted in the SizeLimit messages.
constexpr std::uintmax_t kMiB = 1024 * 1024;
// About what the executable (no sanitizers) maps to start: the libraries, the
// worker thread's stack and its malloc arena. Measured: `parse` of the example
// runs within 24 MiB, not within 16.
constexpr rlim_t kStartupAddressSpace = 32 * kMiB;

// Each TempDir makes a fresh directory under /tmp with a unique suffix. Its destructor removes the
// directory and everything in it, even when an expectation in the test has failed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so the name has to be a writable array rather than a
    // string literal. The result is copied into path_ before the array goes out of scope.
    char name[] = "/tmp/dialsmith-hardening-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // A file of `size` NUL bytes that takes no room on disk.
  std::string sparse(const std::string& name, std::uintmax_t size) const {
    // The unnamed stream creates the file empty and closes it at the end of the statement.
    // resize_file then extends it with zero bytes.
    std::ofstream{file(name)};
    std::filesystem::resize_file(file(name), size);
    return file(name);
  }
  std::string copy(const std::string& from, const std::string& name) const {
    // copy_file without options fails if the target already exists, so each name can be used only
    // once per directory.
    std::filesystem::copy_file(from, file(name));
    return file(name);
  }

 private:
  std::string path_;
};

const std::string kParsing = "📝 Parsing configuration file...\n";
const std::string kValidating = "🔍 Validating configuration...\n";

// The expected error report has a headline, a blank line, "Caused by:" and the cause indented by
// four spaces.
std::string read_failure(const std::string& cause) {
  return "Error: Failed to read configuration file\n\nCaused by:\n    " + cause + "\n";
}

// A RunCase takes full RunOptions, so it can carry a timeout and resource limits. Unlike Case, err
// and status have no defaults.
struct RunCase {
  std::string name;
  RunOptions options;
  std::string out;
  std::string err;
  int status;
};

// Each run must also finish before its deadline and end without a signal. A crash or hang under
// the limits therefore fails the test instead of passing as a nonzero status.
void check_runs(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_dialsmith(c.options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(mask_log_times(result.out), c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// Every run gets NO_COLOR and a 120-second timeout, so a run that never ends shows up as timed_out
// instead of blocking the test.
RunOptions with_deadline(std::vector<std::string> args) {
  return RunOptions{.args = std::move(args), .env = {{"NO_COLOR", "1"}}, .timeout = 120s};
}

// A file of exactly 67108864 bytes is read, and one byte more is refused. The refusal comes after
// the command's first progress line, on standard error, with status 1.
TEST(Hardening, SizeLimit) {
  TempDir dir;
  // 64 * kMiB + 1 is 67108865, the byte count given in too_large.
  const std::string huge = dir.sparse("huge.lua", 64 * kMiB + 1);
  const std::string at_limit = dir.sparse("at_limit.lua", 64 * kMiB);
  const std::string too_large = read_failure("file is larger than the 64 MiB limit for configuration files (67108865 bytes)");
  // /dev/zero has no size known in advance, so this message says "more than" the limit instead of
  // giving a count.
  const std::string endless =
      read_failure("file is larger than the 64 MiB limit for configuration files (more than 67108864 bytes)");
  // Both parse and validate refuse the oversized file with the same message, after their own first
  // line.
  check_runs({
      {"one byte over the limit", with_deadline({"parse", huge}), kParsing, too_large, 1},
      {"validate, one byte over", with_deadline({"validate", huge}), kValidating, too_large, 1},
      // Read whole: NUL bytes are text, but there are no markers.
      {"at the limit", with_deadline({"parse", at_limit}), kParsing,
       "Error: Failed to parse configuration annotations\n\nCaused by:\n"
       "    Config error: No tuner start marker found in configuration\n",
       1},
      // A file whose size is not known in advance is read up to the limit.
      {"/dev/zero", with_deadline({"parse", "/dev/zero"}), kParsing, endless, 1},
  });
}

// Each limited run has 32 + 24 = 56 MiB of address space. Whatever was printed before memory ran
// out must stay on standard output, and standard error must be exactly kOutOfMemoryReport, with
// status 1.
TEST(Hardening, OutOfMemoryIsAnErrorReport) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test body, so nothing after it runs in AddressSanitizer builds.
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so RLIMIT_AS cannot limit the "
                  "executable; this case runs in a build without sanitizers (the dev preset)";
#endif
  TempDir dir;
  // 63 MiB to read, under the size limit but not under the memory limit: the
  // read runs out of memory on the worker.
  const std::string big = dir.sparse("big.lua", 63 * kMiB);
  // 4 MB of text: reading fits, but a million options become a million
  // tokens, parameter values and widget options on the main thread.
  const std::string options = dir.file("options.lua");
  {
    std::ofstream out(options);
    out << "-- <<TUNER-START>>\n-- @ui:select(options=[\"x\"";
    // One "x" is written before the loop and 999,999 more inside it, giving one million options in
    // a single select decorator between the markers.
    for (int i = 1; i < 1000000; ++i) out << ",\"x\"";
    out << "])\nconfig.color_scheme = \"x\"\n-- <<TUNER-END>>\n";
  }
  // 32 + 24 = 56 MiB is enough for the ordinary file checked at the end, but not for the 63 MiB
  // read or the million-option entry.
  const rlim_t limit = kStartupAddressSpace + 24 * kMiB;
  // The lambda captures limit by reference and builds fresh options for each call, so the cases
  // share nothing but the limit.
  auto limited = [&](std::vector<std::string> args) {
    RunOptions options = with_deadline(std::move(args));
    options.address_space_limit = limit;
    return options;
  };
  const std::string report(kOutOfMemoryReport);
  const std::string found = kParsing + "✅ Found 1 widget definitions\n";
  // For options.lua, parse prints the count line and the empty summary header and rule before
  // failing. In JSON form only the count line is kept, and validate prints its full success text
  // before the report.
  check_runs({
      {"reading", limited({"parse", big}), kParsing, report, 1},
      {"reading, after the debug header", limited({"debug", "--ast", big}), "🐛 Debug Mode\nFile: " + big + "\n",
       report, 1},
      // The scan counts the entries first, so what was printed before the widgets were built is kept.
      {"the entries", limited({"parse", options}),
       found + "\nWidget Summary:\n"
               "Widget ID            Type            Config Key                     Current Value       \n" +
           summary_rule() + "\n",
       report, 1},
      {"the entries as JSON", limited({"parse", "--format", "json", options}), found, report, 1},
      {"validate", limited({"validate", "--all", options}),
       kValidating +
           "✅ Configuration is valid!\n\nValidation Details:\n- 1 widget definitions found\n"
           "- All annotations parsed successfully\n- All widget types are supported\n",
       report, 1},
  });
  // The same limit leaves room for an ordinary file.
  const RunResult ordinary = run_dialsmith(limited({"validate", fixture("one_widget.lua")}));
  // The ordinary file validates cleanly under the same limit, so the failures above come from the
  // large inputs and not from the limit alone.
  EXPECT_EQ(ordinary.err, "");
  EXPECT_EQ(ordinary.status, 0);
}

// A worker thread that cannot start (its stack, as large as the stack limit,
// does not fit under the address-space limit) is the runtime's failure,
// reported as such before the file is read; commands that read no file do
// not need the worker.
TEST(Hardening, OutOfMemoryForTheWorkerThread) {
#if defined(__SANITIZE_ADDRESS__)
  // Here too, GTEST_SKIP ends the test in AddressSanitizer builds before any limit is set.
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so RLIMIT_AS cannot limit the "
                  "executable; this case runs in a build without sanitizers (the dev preset)";
#endif
  // A 1 GiB stack for every thread leaves no room for the worker's stack.
  constexpr rlim_t kStack = 1024 * kMiB;
  rlimit stack{};
  // The test is skipped if the limit can't be read, or if the hard limit is finite and below 1
  // GiB. The run sets a 1 GiB stack limit, which such a hard limit would not allow.
  if (::getrlimit(RLIMIT_STACK, &stack) != 0 || (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < kStack)) {
    GTEST_SKIP() << "the hard stack limit is below 1 GiB, which this case needs";
  }
  // The lambda captures nothing, since both limits are compile-time constants. The 64 MiB on top
  // of startup is still far below the 1 GiB stack.
  auto limited = [](std::vector<std::string> args) {
    RunOptions options = with_deadline(std::move(args));
    options.address_space_limit = kStartupAddressSpace + 64 * kMiB;
    options.stack_limit = kStack;
    return options;
  };
  const std::string failed =
      "Error: Failed building the Runtime\n\nCaused by:\n    Resource temporarily unavailable (os error 11)\n";
  // parse and validate each print their first progress line and then fail with the runtime error
  // before reading the file.
  check_runs({
      {"parse", limited({"parse", fixture("one_widget.lua")}), kParsing, failed, 1},
      {"validate", limited({"validate", fixture("one_widget.lua")}), kValidating, failed, 1},
  });
  // The widgets command reads no file, so under the same limits it succeeds, with empty standard
  // error.
  const RunResult widgets = run_dialsmith(limited({"widgets"}));
  EXPECT_EQ(widgets.err, "");
  EXPECT_EQ(widgets.status, 0);
}

// A Lua string's escapes can make bytes outside UTF-8 ("\204", "\xff",
// "\u{D800}"); the value reads as text with U+FFFD in their place, so every
// command's output stays UTF-8.
TEST(Hardening, EscapedBytesReadAsText) {
  const std::string file = fixture("escaped_bytes.lua");
  // Columns are padded to fixed widths. An id longer than its column, as in the second row, pushes
  // the rest of that row right instead of being cut.
  const std::string table =
      "\nWidget Summary:\n"
      "Widget ID            Type            Config Key                     Current Value       \n" +
      summary_rule() +
      "\n"
      "widget-color-scheme  theme_selector  config.color_scheme            String(\"Drac\ufffdula\ufffd\") \n"
      "widget-default-cursor-style select          config.default_cursor_style    String(\"\ufffd\ufffd\ufffd\")       \n";
  check_runs({{"table", with_deadline({"parse", file}), kParsing + "✅ Found 2 widget definitions\n" + table, "", 0}});
  // For these commands only the status and valid UTF-8 on both streams are checked, not the exact
  // text.
  const std::vector<std::vector<std::string>> commands = {
      {"parse", "--layout", file},        {"parse", "--format", "json", file},
      {"validate", "--all", file},        {"debug", file},
      {"inspect", file},                  {"set", "--dry-run", file, "config.color_scheme=Dracula"},
      {"annotate", file},
  };
  for (const auto& args : commands) {
    const RunResult result = run_dialsmith(with_deadline(args));
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_TRUE(dialsmith_core::text::is_valid_utf8(result.out)) << args[0] << ": " << result.out;
    EXPECT_TRUE(dialsmith_core::text::is_valid_utf8(result.err)) << args[0] << ": " << result.err;
  }
  const RunResult inspect = run_dialsmith(with_deadline({"inspect", file}));
  // inspect's JSON keeps U+FFFD as the character itself, not as a JSON escape.
  EXPECT_NE(inspect.out.find("\"value\": \"Drac\ufffdula\ufffd\","), std::string::npos) << inspect.out;
}

// Paths with terminal sequences and line feeds: each is shown escaped, on its line.
TEST(Hardening, PathsAreEscaped) {
  TempDir dir;
  const std::string one = fixture("one_widget.lua");
  // Each copy of one_widget.lua differs from an ordinary run only in its name, which holds raw
  // terminal bytes.
  const std::string clear = dir.copy(one, "clear\x1b[2J.lua");
  const std::string osc = dir.copy(one, "osc\x1b]52;c;aGk=\x07.lua");
  const std::string feed = dir.copy(one, "line\nfeed.lua");
  // The literal is split after \xae because the following "a" would otherwise be read as more hex
  // digits of that escape. The c1 name is split the same way before "2J".
  const std::string bidi = dir.copy(one, "evil\xe2\x80\xae" "aul.lua");
  const std::string c1 = dir.copy(one, "c1\xc2\x9b" "2J.lua");
  // file("") gives the directory path with a trailing slash, the prefix of every copied path.
  const std::string base = dir.file("");
  // shown is the path on the loading line. hint is the same escaped path in double quotes, as it
  // appears in the serve suggestion.
  auto gui = [](const std::string& shown, const std::string& hint) {
    return "🎨 Launching Dialsmith GUI...\n"
           "Loading configuration: " + shown + "\n"
           "Starting development server on port 5173\n"
           "🌐 Navigate to: http://localhost:5173\n"
           "💡 Use 'dialsmith serve " + hint + " --port 5173' to start the GUI application\n";
  };
  const Case cases[] = {
      {"debug, clear screen", {"debug", clear}, "🐛 Debug Mode\nFile: " + base + "clear\\u{1b}[2J.lua\n"},
      {"debug, OSC 52", {"debug", osc}, "🐛 Debug Mode\nFile: " + base + "osc\\u{1b}]52;c;aGk=\\u{7}.lua\n"},
      {"debug, line feed", {"debug", feed}, "🐛 Debug Mode\nFile: " + base + "line\\u{a}feed.lua\n"},
      {"debug, right-to-left override", {"debug", bidi}, "🐛 Debug Mode\nFile: " + base + "evil\\u{202e}aul.lua\n"},
      {"debug, C1 CSI", {"debug", c1}, "🐛 Debug Mode\nFile: " + base + "c1\\u{9b}2J.lua\n"},
      {"gui, clear screen", {"gui", clear},
       gui(base + "clear\\u{1b}[2J.lua", "\"" + base + "clear\\u{1b}[2J.lua\"")},
      {"gui, OSC 52", {"gui", osc},
       gui(base + "osc\\u{1b}]52;c;aGk=\\u{7}.lua", "\"" + base + "osc\\u{1b}]52;c;aGk=\\u{7}.lua\"")},
      {"gui, line feed", {"gui", feed}, gui(base + "line\\u{a}feed.lua", "\"" + base + "line\\u{a}feed.lua\"")},
      {"gui, right-to-left override", {"gui", bidi},
       gui(base + "evil\\u{202e}aul.lua", "\"" + base + "evil\\u{202e}aul.lua\"")},
      // Bytes that are not UTF-8 show as U+FFFD.
      {"gui, 8-bit CSI byte", {"gui", base + "x\x9b[2J.lua"},
       gui(base + "x\xef\xbf\xbd[2J.lua", "\"" + base + "x\xef\xbf\xbd[2J.lua\"")},
  };
  check_cases(cases);
}

// Command-line values echoed back.
TEST(Hardening, ArgumentsAreEscaped) {
  // The docs case uses the Case defaults: its message goes to standard output, with status 0 and
  // empty standard error.
  const Case cases[] = {
      {"unknown widget kind", {"docs", "x\x1b[2J\xe2\x80\xae"}, "Widget type 'x\\u{1b}[2J\\u{202e}' not found\n"},
      {"unexpected argument",
       {"parse", "a.lua", "b\x1b]52;c;aGk=\x07"},
       "",
       2,
       "error: The following argument was not expected: b\\u{1b}]52;c;aGk=\\u{7}\n\n"
       "Usage: dialsmith parse [OPTIONS] file\n\n"
       "For more information, try 'dialsmith parse --help'.\n"},
      {"unknown subcommand",
       {"pa\xc2\x9brse"},
       "",
       2,
       "error: unrecognized subcommand 'pa\\u{9b}rse'\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_dialsmith(c.args, c.env);
    EXPECT_EQ(result.out, c.out);
    // Only the start of standard error is compared, up to the expected text's length, so anything
    // printed after it is not checked.
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// Bidirectional and C1 characters in keys, values and decorators, through each command.
TEST(Hardening, FileTextIsEscapedInEveryCommand) {
  const std::string file = fixture("bidi_c1.lua");
  // The U+2066 character makes this decorator fail, leaving 2 widgets. In debug_ast the warning
  // appears twice, once for each section that scans.
  const std::string warning =
      "<time>  WARN dialsmith_core::parser: Failed to parse decorator '-- @ui:slider(min=1, max=2\\u{2066})': "
      "Parse error at position 19: Unexpected character: '\\u{2066}'\n";
  const std::string found = kParsing + warning + "✅ Found 2 widget definitions\n";
  const std::string table =
      "\nWidget Summary:\n"
      "Widget ID            Type            Config Key                     Current Value       \n" +
      summary_rule() +
      "\n"
      "widget-color-scheme  select          config.color_scheme            String(\"left\\u{202e}right\")\n"
      "widget-font\\u{202e}-size slider          config.font\\u{202e}_size       Number(14.0)        \n";
  const std::string layout =
      "\nGenerated Layout:\n"
      "  📄 Widget: widget-color-scheme\n"
      "    Config: config.color_scheme\n"
      "  📄 Widget: widget-font\\u{202e}-size\n"
      "    Config: config.font\\u{202e}_size\n";
  const std::string json =
      "[\n"
      "  {\n"
      "    \"key\": \"config.color_scheme\",\n"
      "    \"value\": \"\\\"left\\u202eright\\\"\",\n"
      "    \"annotation\": {\n"
      "      \"ui_type\": \"select\",\n"
      "      \"params\": {\n"
      "        \"options\": \"left\\u202eright, csi\\u009b2J\",\n"
      "        \"type\": \"string\"\n"
      "      }\n"
      "    },\n"
      "    \"decorator\": \"-- @ui:select(options=\\\"left\\u202eright, csi\\u009b2J\\\") type=string\"\n"
      "  },\n"
      "  {\n"
      "    \"key\": \"config.font\\u202e_size\",\n"
      "    \"value\": \"14\",\n"
      "    \"annotation\": {\n"
      "      \"ui_type\": \"slider\",\n"
      "      \"params\": {\n"
      "        \"min\": 8.0,\n"
      "        \"max\": 72.0,\n"
      "        \"tooltip\": \"\\u202ex\",\n"
      "        \"type\": \"int\"\n"
      "      }\n"
      "    },\n"
      "    \"decorator\": \"-- @ui:slider(min=8, max=72, tooltip=\\\"\\u202ex\\\") type=int\"\n"
      "  }\n"
      "]\n";
  const std::string debug_ast =
      "🐛 Debug Mode\nFile: " + file + "\n\n🌳 AST Structure:\n" + warning +
      "📄 Config Entry:\n"
      "  Key: config.color_scheme\n"
      "  Value: \"left\\u{202e}right\"\n"
      "  Annotation: Annotation {\n"
      "    ui_type: Select,\n"
      "    params: {\n"
      "        \"options\": String(\n"
      "            \"left\\u{202e}right, csi\\u{9b}2J\",\n"
      "        ),\n"
      "        \"type\": String(\n"
      "            \"string\",\n"
      "        ),\n"
      "    },\n"
      "}\n\n"
      "📄 Config Entry:\n"
      "  Key: config.font\\u{202e}_size\n"
      "  Value: 14\n"
      "  Annotation: Annotation {\n"
      "    ui_type: Slider,\n"
      "    params: {\n"
      "        \"min\": Number(\n"
      "            8.0,\n"
      "        ),\n"
      "        \"max\": Number(\n"
      "            72.0,\n"
      "        ),\n"
      "        \"tooltip\": String(\n"
      "            \"\\u{202e}x\",\n"
      "        ),\n"
      "        \"type\": String(\n"
      "            \"int\",\n"
      "        ),\n"
      "    },\n"
      "}\n\n"
      "\n🔧 Widget Creation Process:\n" + warning +
      "✅ Created widget: widget-color-scheme\n"
      "✅ Created widget: widget-font\\u{202e}-size\n"
      "\nFinal widget count: 2\n";
  const std::string inspect =
      "{\n"
      "  \"file\": \"" + file + "\",\n"
      "  \"error\": null,\n"
      "  \"widgets\": [\n"
      "    {\n"
      "      \"id\": \"widget-color-scheme\",\n"
      "      \"kind\": \"select\",\n"
      "      \"key\": \"config.color_scheme\",\n"
      "      \"setting\": \"color_scheme\",\n"
      "      \"label\": \"Color scheme\",\n"
      "      \"tooltip\": null,\n"
      "      \"description\": \"Name of a built-in or custom colour scheme; case-sensitive.\",\n"
      "      \"category\": \"Colours\",\n"
      "      \"default\": null,\n"
      "      \"documentation\": \"https://wezterm.org/config/lua/config/color_scheme.html\",\n"
      "      \"enabled\": true,\n"
      "      \"value\": \"left\\u202eright\",\n"
      "      \"line\": 3,\n"
      "      \"decorator_line\": 2,\n"
      "      \"occurrences\": 1,\n"
      "      \"editable\": true,\n"
      "      \"not_editable_reason\": null,\n"
      "      \"render_data\": {\n"
      "        \"select\": {\n"
      "          \"allow_custom\": false,\n"
      "          \"current_value\": \"left\\u202eright\",\n"
      "          \"options\": [\n"
      "            \"left\\u202eright\",\n"
      "            \"csi\\u009b2J\"\n"
      "          ],\n"
      "          \"placeholder\": \"\"\n"
      "        }\n"
      "      }\n"
      "    },\n"
      "    {\n"
      "      \"id\": \"widget-font\\u202e-size\",\n"
      "      \"kind\": \"slider\",\n"
      "      \"key\": \"config.font\\u202e_size\",\n"
      "      \"setting\": null,\n"
      "      \"label\": \"Font\\u202e Size\",\n"
      "      \"tooltip\": \"\\u202ex\",\n"
      "      \"description\": null,\n"
      "      \"category\": \"Other\",\n"
      "      \"default\": null,\n"
      "      \"documentation\": null,\n"
      "      \"enabled\": true,\n"
      "      \"value\": 14.0,\n"
      "      \"line\": 7,\n"
      "      \"decorator_line\": 6,\n"
      "      \"occurrences\": 1,\n"
      "      \"editable\": true,\n"
      "      \"not_editable_reason\": null,\n"
      "      \"render_data\": {\n"
      "        \"slider\": {\n"
      "          \"current_value\": 14.0,\n"
      "          \"is_integer\": true,\n"
      "          \"max\": 72.0,\n"
      "          \"min\": 8.0,\n"
      "          \"precision\": 0,\n"
      "          \"step\": 1.0\n"
      "        }\n"
      "      }\n"
      "    }\n"
      "  ],\n"
      "  \"problems\": [\n"
      "    {\n"
      "      \"line\": 4,\n"
      "      \"kind\": \"decorator_failed\",\n"
      "      \"key\": null,\n"
      "      \"decorator\": \"-- @ui:slider(min=1, max=2\\u2066)\",\n"
      "      \"message\": \"Parse error at position 19: Unexpected character: '\\u2066'\"\n"
      "    },\n"
      "    {\n"
      "      \"line\": 7,\n"
      "      \"kind\": \"wezterm_error\",\n"
      "      \"key\": null,\n"
      "      \"decorator\": null,\n"
      "      \"message\": \"WezTerm cannot load this file: line 7: syntax error near '<\\\\226>'\"\n"
      "    }\n"
      "  ]\n"
      "}\n";
  // Every command reads the same file. The yaml format prints only a placeholder after the found
  // line.
  const Case cases[] = {
      {"parse, table", {"parse", file}, found + table},
      {"parse, table and layout", {"parse", "--layout", file}, found + table + layout},
      {"parse, json", {"parse", "--format", "json", file}, found + json},
      {"parse, yaml", {"parse", "--format", "yaml", file}, found + "YAML output not yet implemented\n"},
      {"validate --all", {"validate", "--all", file},
       kValidating + warning +
           "✅ Configuration is valid!\n\nValidation Details:\n- 2 widget definitions found\n"
           "- 1 annotations failed to parse\n- All widget types are supported\n"
           "- All widgets created successfully\n"},
      {"debug", {"debug", "--ast", "--widgets", file}, debug_ast},
      {"inspect", {"inspect", file}, inspect},
  };
  // Each command's exact output is compared, so any unescaped bidi or C1 character fails the case.
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
