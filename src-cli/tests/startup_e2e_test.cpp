// End-to-end: the executable's command line, exit statuses, error reports,
// output streams and the fate of a lost standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "subprocess.h"

namespace dialsmith::testing {
namespace {

// Expected plain output of a bare gui: the default port 5173 appears three times, and with no file
// there is no Loading line and the serve hint takes no file.
const std::string kGuiPlain =
    "🎨 Launching Dialsmith GUI...\n"
    "Starting development server on port 5173\n"
    "🌐 Navigate to: http://localhost:5173\n"
    "💡 Use 'dialsmith serve <file> --port 5173' to start the GUI application\n";

// Checks only the exit status and which streams are non-empty, not their text. Usage errors exit
// with 2 and print only to standard error. The two-argument run_dialsmith makes NO_COLOR=1 the
// whole environment.
TEST(Startup, StatusAndStreams) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool has_stdout;
    bool has_stderr;
  };
  // Ports 70000 and -1 fail just as the non-number x does, while 0 and 65535 pass in the Gui
  // tests. The -v and -d flags work before or after gui.
  const Case cases[] = {
      {{}, 2, false, true},                      // help text on stderr
      {{"--help"}, 0, true, false},
      {{"help", "gui"}, 0, true, false},
      {{"-V"}, 0, true, false},
      {{"-v"}, 2, false, true},                  // flags without a subcommand
      {{"parse"}, 2, false, true},
      {{"gui", "--port", "70000"}, 2, false, true},
      {{"gui", "--port", "-1"}, 2, false, true},
      {{"gui", "--port", "x"}, 2, false, true},
      {{"widgets", "-V"}, 2, false, true},        // version on the top level only
      {{"-v", "gui"}, 0, true, false},
      {{"gui", "-v"}, 0, true, false},
      {{"-d", "gui", "-v"}, 0, true, false},
      {{"gui", "no/such/file.lua"}, 0, true, false},  // gui never opens the file
  };
  for (const auto& c : cases) {
    const auto result = run_dialsmith(c.args);
    // Failures are labelled by the first argument; the several gui cases share that label.
    const std::string name = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(result.status, c.status) << name << "\n" << result.err;
    EXPECT_EQ(!result.out.empty(), c.has_stdout) << name << "\n" << result.out;
    EXPECT_EQ(!result.err.empty(), c.has_stderr) << name << "\n" << result.err;
  }
  // Only --version is compared word for word; the -V case above checks just that standard output
  // is non-empty.
  EXPECT_EQ(run_dialsmith({"--version"}).out, "dialsmith 0.1.0\n");
}

// Each unreadable input exits with 1. Standard output holds only the heading, which is printed
// before the read. Standard error holds a two-part report whose cause line is the OS message,
// indented by four spaces.
TEST(Startup, ReadFailuresReportTheCause) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string cause;
  };
  // The debug case echoes this exact string on its File: line, so its expected output is built
  // from it.
  const std::string missing = fixture("does-not-exist.lua");
  // Three causes: a missing path (os error 2), bytes that are not valid UTF-8, and the fixtures
  // directory itself (os error 21).
  const Case cases[] = {
      {{"parse", missing}, "📝 Parsing configuration file...\n", "No such file or directory (os error 2)"},
      {{"validate", missing}, "🔍 Validating configuration...\n", "No such file or directory (os error 2)"},
      {{"debug", "--ast", missing}, "🐛 Debug Mode\nFile: " + missing + "\n", "No such file or directory (os error 2)"},
      {{"parse", fixture("invalid_utf8.lua")}, "📝 Parsing configuration file...\n",
       "stream did not contain valid UTF-8"},
      {{"validate", fixture("invalid_utf8.lua")}, "🔍 Validating configuration...\n",
       "stream did not contain valid UTF-8"},
      {{"parse", "--format", "json", DIALSMITH_FIXTURES}, "📝 Parsing configuration file...\n",
       "Is a directory (os error 21)"},
      {{"debug", DIALSMITH_FIXTURES}, "🐛 Debug Mode\nFile: " + std::string(DIALSMITH_FIXTURES) + "\n",
       "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    const auto result = run_dialsmith(c.args);
    EXPECT_EQ(result.status, 1) << c.args.back();
    EXPECT_EQ(result.out, c.out) << c.args.back();
    EXPECT_EQ(result.err, "Error: Failed to read configuration file\n\nCaused by:\n    " + c.cause + "\n")
        << c.args.back();
  }
}

// The path holds the lone byte 0xE9, which is not valid UTF-8; the File: line shows it as the
// three-byte replacement character EF BF BD, and the run still ends with status 1.
TEST(Startup, DebugShowsAPathThatIsNotUtf8WithReplacementCharacters) {
  const auto result = run_dialsmith({"debug", "/nonexistent/caf\xe9.lua"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "🐛 Debug Mode\nFile: /nonexistent/caf\xef\xbf\xbd.lua\n");
}

TEST(Gui, OutputWithAndWithoutFile) {
  EXPECT_EQ(run_dialsmith({"gui"}).out, kGuiPlain);
  // The name has a space. The Loading line prints it as given, while the serve hint wraps it in
  // double quotes. The short -p flag sets port 0, which is accepted.
  const auto with_file = run_dialsmith({"gui", "my config.lua", "-p", "0"});
  EXPECT_EQ(with_file.status, 0);
  EXPECT_EQ(with_file.out,
            "🎨 Launching Dialsmith GUI...\n"
            "Loading configuration: my config.lua\n"
            "Starting development server on port 0\n"
            "🌐 Navigate to: http://localhost:0\n"
            "💡 Use 'dialsmith serve \"my config.lua\" --port 0' to start the GUI application\n");
  EXPECT_EQ(run_dialsmith({"gui", "--port", "65535"}).out.find("http://localhost:65535\n") != std::string::npos, true);
}

TEST(Gui, ColouredOutput) {
  // This environment replaces the default NO_COLOR=1, so CLICOLOR_FORCE=1 colours output that goes
  // to a pipe; x.lua has no space, so the hint leaves it unquoted.
  const auto result = run_dialsmith({"gui", "x.lua", "--port", "8080"}, {{"CLICOLOR_FORCE", "1"}});
  EXPECT_EQ(result.out,
            "\x1b[1;35m🎨 Launching Dialsmith GUI...\x1b[0m\n"
            "Loading configuration: \x1b[36mx.lua\x1b[0m\n"
            "Starting development server on port \x1b[33m8080\x1b[0m\n"
            "\x1b[32m🌐 \x1b[0mNavigate to: \x1b[4;34mhttp://localhost:8080\x1b[0m\n"
            "\x1b[33m💡 \x1b[0mUse 'dialsmith serve x.lua --port 8080' to start the GUI application\n");
}

// A non-zero CLICOLOR_FORCE forces colour, even with NO_COLOR set. Otherwise a pipe is never
// coloured, even with CLICOLOR=1. A terminal is coloured unless NO_COLOR is present (even when
// empty) or CLICOLOR is 0, and CLICOLOR_FORCE=0 does not turn it off.
TEST(Console, ColourDecisionFromTheEnvironment) {
  struct Case {
    std::vector<Env> env;
    StdoutTarget target;
    bool coloured;
  };
  const Case cases[] = {
      {{}, StdoutTarget::Pipe, false},
      {{{"CLICOLOR_FORCE", "1"}}, StdoutTarget::Pipe, true},
      {{{"CLICOLOR_FORCE", "0"}}, StdoutTarget::Pipe, false},
      {{{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, StdoutTarget::Pipe, true},
      {{{"CLICOLOR", "1"}}, StdoutTarget::Pipe, false},
      {{}, StdoutTarget::Terminal, true},
      {{{"NO_COLOR", "1"}}, StdoutTarget::Terminal, false},
      {{{"NO_COLOR", ""}}, StdoutTarget::Terminal, false},
      {{{"CLICOLOR", "0"}}, StdoutTarget::Terminal, false},
      {{{"CLICOLOR_FORCE", "0"}}, StdoutTarget::Terminal, true},
      {{{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", "1"}}, StdoutTarget::Terminal, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto result = run_dialsmith(RunOptions{.args = {"gui"}, .env = c.env, .stdout_target = c.target});
    EXPECT_EQ(result.status, 0) << "case " << i;
    EXPECT_EQ(result.out.find("\x1b[1;35m🎨 Launching Dialsmith GUI...\x1b[0m") != std::string::npos, c.coloured)
        << "case " << i << ": " << result.out;
    // Any escape byte at all counts, so output that is only partly coloured fails an uncoloured
    // case.
    EXPECT_EQ(result.out.find('\x1b') != std::string::npos, c.coloured) << "case " << i;
  }
}

// With standard output on /dev/full, every write fails with ENOSPC (os error 28); gui text, help
// text and JSON output all end with status 1 and the same report.
TEST(Output, FailedWriteIsAnError) {
  const std::string report =
      "Error: Failed to write to standard output\n\nCaused by:\n    No space left on device (os error 28)\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"gui"}, {"--help"}, {"parse", "--format", "json", example("wezterm.lua")}}) {
    // RunOptions starts with an empty environment, so NO_COLOR is named here to keep the output
    // plain.
    const auto result = run_dialsmith(RunOptions{.args = args, .env = {{"NO_COLOR", "1"}},
                                                 .stdout_target = StdoutTarget::DevFull});
    EXPECT_EQ(result.status, 1) << args.front();
    EXPECT_EQ(result.err, report) << args.front();
  }
}

TEST(Output, ReaderThatWentAwayEndsQuietly) {
  // The read end is closed before the child starts, so its first write raises SIGPIPE; the child
  // dies by that signal and prints nothing.
  const auto killed = run_dialsmith(RunOptions{.args = {"gui"}, .env = {{"NO_COLOR", "1"}},
                                               .stdout_target = StdoutTarget::ClosedPipe});
  EXPECT_EQ(killed.signal, SIGPIPE);
  EXPECT_EQ(killed.err, "");

  // With SIGPIPE ignored the write fails with EPIPE instead: no report either.
  const auto ignored = run_dialsmith(RunOptions{.args = {"gui"}, .env = {{"NO_COLOR", "1"}},
                                                .stdout_target = StdoutTarget::ClosedPipe, .ignore_sigpipe = true});
  // Status 1 with no report, unlike the ENOSPC case, so a departed reader is told apart from a
  // full device.
  EXPECT_EQ(ignored.signal, 0);
  EXPECT_EQ(ignored.status, 1);
  EXPECT_EQ(ignored.err, "");
}

}  // namespace
}  // namespace dialsmith::testing
