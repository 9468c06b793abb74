// The command-line definition, run in-process: which record each command line
// yields, and which ones end the process early with what status and stream.
#include "cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialsmith::cli {
namespace {

// Prepends the program name as argv[0], as the system would pass it. The pointers point into the
// strings of `args`, which stay alive until parse_command_line returns.
std::expected<Cli, EarlyExit> parse(std::vector<std::string> args) {
  args.insert(args.begin(), "dialsmith");
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The global flags -d/--debug and -v/--verbose are accepted before or after the subcommand and its
// arguments, and the level word follows from both of them. For example, -d together with -v gives
// "debug", -v alone gives "info", and neither gives "warn".
TEST(CommandLine, GlobalFlagsOnEitherSideAndLevelWord) {
  struct Case {
    std::vector<std::string> args;
    bool debug;
    bool verbose;
    const char* level;
  };
  const Case cases[] = {
      {{"widgets"}, false, false, "warn"},
      {{"-v", "widgets"}, false, true, "info"},
      {{"widgets", "-v"}, false, true, "info"},
      {{"--verbose", "widgets"}, false, true, "info"},
      {{"widgets", "--debug"}, true, false, "debug"},
      {{"-d", "widgets", "-v"}, true, true, "debug"},
      {{"-v", "-d", "widgets"}, true, true, "debug"},
      {{"parse", "-d", "config.lua"}, true, false, "debug"},
      {{"parse", "config.lua", "-v"}, false, true, "info"},
      {{"-d", "gui", "--port", "80", "-v"}, true, true, "debug"},
  };
  for (const auto& c : cases) {
    auto cli = parse(c.args);
    // On an unexpected early exit, the parser's standard-error text is shown, labelled with the
    // case's first argument.
    ASSERT_TRUE(cli.has_value()) << c.args.front() << ": " << cli.error().err;
    EXPECT_EQ(cli->debug, c.debug) << c.args.front();
    EXPECT_EQ(cli->verbose, c.verbose) << c.args.front();
    EXPECT_STREQ(log_level_word(*cli), c.level) << c.args.front();
  }
}

// Checks each command's record, both the defaults when an option is absent and the values when it
// is given.
TEST(CommandLine, ArgumentRecords) {
  {
    auto cli = parse({"parse", "in.lua"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<ParseArgs>(cli->command);
    EXPECT_EQ(args.file, "in.lua");
    EXPECT_EQ(args.format, "table");
    EXPECT_FALSE(args.layout);
  }
  {
    // Any format text is accepted; the command decides what it means.
    auto cli = parse({"parse", "--format", "xml", "-l", "in.lua"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<ParseArgs>(cli->command);
    EXPECT_EQ(args.format, "xml");
    EXPECT_TRUE(args.layout);
  }
  {
    auto cli = parse({"gui"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<GuiArgs>(cli->command);
    EXPECT_FALSE(args.file.has_value());
    EXPECT_EQ(args.port, 5173);
  }
  {
    // Port 0 is accepted as a value: the whole range 0..65535 of the uint16_t field is valid.
    auto cli = parse({"gui", "x.lua", "-p", "0"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<GuiArgs>(cli->command);
    EXPECT_EQ(args.file, std::filesystem::path("x.lua"));
    EXPECT_EQ(args.port, 0);
  }
  {
    // The --port=VALUE form works too, and 65535 is the top of the accepted range.
    auto cli = parse({"gui", "--port=65535"});
    ASSERT_TRUE(cli);
    EXPECT_EQ(std::get<GuiArgs>(cli->command).port, 65535);
  }
  {
    auto cli = parse({"validate", "-a", "in.lua"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<ValidateArgs>(cli->command);
    EXPECT_EQ(args.file, "in.lua");
    EXPECT_TRUE(args.all);
  }
  {
    auto cli = parse({"docs"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<DocsArgs>(cli->command);
    EXPECT_FALSE(args.widget_type.has_value());
    EXPECT_EQ(args.format, "markdown");
  }
  {
    auto cli = parse({"docs", "slider", "-f", "json"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<DocsArgs>(cli->command);
    EXPECT_EQ(args.widget_type, "slider");
    EXPECT_EQ(args.format, "json");
  }
  {
    // Flags may come before or after the file, and a flag that is not given stays false.
    auto cli = parse({"debug", "--widgets", "in.lua", "--tokens"});
    ASSERT_TRUE(cli);
    const auto& args = std::get<DebugArgs>(cli->command);
    EXPECT_TRUE(args.tokens);
    EXPECT_FALSE(args.ast);
    EXPECT_TRUE(args.widgets);
  }
  {
    auto cli = parse({"widgets"});
    ASSERT_TRUE(cli);
    EXPECT_TRUE(std::holds_alternative<WidgetsArgs>(cli->command));
  }
}

// A file name whose byte 0xE9 is not valid UTF-8 is kept byte for byte in the path's native form.
// By contrast, the text options in EarlyExits reject invalid UTF-8 with status 2.
TEST(CommandLine, PathsKeepTheBytesTheSystemPassed) {
  auto cli = parse({"parse", "caf\xe9.lua"});
  ASSERT_TRUE(cli);
  EXPECT_EQ(std::get<ParseArgs>(cli->command).file.native(), "caf\xe9.lua");
}

// Every case ends the process early. Exactly one stream carries the text and the other stays
// empty, for example help on standard output and usage errors on standard error.
TEST(CommandLine, EarlyExits) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool on_stdout;            // otherwise on stderr
    std::string expected_part;
  };
  // No arguments gives status 2 with the usage text. Help and version give status 0. Unknown help
  // topics, a missing subcommand or file, -V after a subcommand, unknown commands, malformed or
  // out-of-range ports, and invalid UTF-8 in text arguments all give status 2.
  const Case cases[] = {
      {{}, 2, false, "Usage: dialsmith"},
      {{"--help"}, 0, true, "A beautiful GUI generator for WezTerm configuration files"},
      {{"-h"}, 0, true, "Generate documentation for widgets"},
      {{"-V"}, 0, true, "dialsmith 0.1.0\n"},
      {{"--version"}, 0, true, "dialsmith 0.1.0\n"},
      {{"parse", "--help"}, 0, true, "Configuration file to parse"},
      {{"gui", "-h"}, 0, true, "PORT=5173"},
      {{"docs", "--help"}, 0, true, "FORMAT=markdown"},
      {{"help"}, 0, true, "Debug configuration parsing"},
      {{"help", "debug"}, 0, true, "Show widget creation process"},
      {{"help", "nothing"}, 2, false, "nothing"},
      {{"-v"}, 2, false, "subcommand is required"},
      {{"-d", "-v"}, 2, false, "subcommand is required"},
      {{"parse"}, 2, false, "file"},
      {{"validate"}, 2, false, "file"},
      {{"debug", "--ast"}, 2, false, "file"},
      {{"parse", "x.lua", "-V"}, 2, false, "-V"},
      {{"frobnicate"}, 2, false, "frobnicate"},
      {{"gui", "-p", "65536"}, 2, false, "65536"},
      {{"gui", "-p", "-1"}, 2, false, "-1"},
      {{"gui", "-p", "abc"}, 2, false, "abc"},
      {{"gui", "-p", "+80"}, 2, false, "+80"},
      {{"gui", "-p", "1.5"}, 2, false, "1.5"},
      {{"gui", "--port="}, 2, false, "port"},
      {{"gui", "-p", "99999999999999999999"}, 2, false, "99999999999999999999"},
      {{"parse", "-f", "j\xffson", "x.lua"}, 2, false, "UTF-8"},
      {{"docs", "sl\xc3"}, 2, false, "UTF-8"},
      {{"docs", "-f", "\xed\xa0\x80"}, 2, false, "UTF-8"},
  };
  for (const auto& c : cases) {
    // The case label is the first one or two arguments, or "(none)" for an empty list.
    const std::string name = c.args.empty() ? "(none)" : c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    auto cli = parse(c.args);
    ASSERT_FALSE(cli.has_value()) << name;
    const EarlyExit& exit = cli.error();
    EXPECT_EQ(exit.status, c.status) << name;
    const std::string& shown = c.on_stdout ? exit.out : exit.err;
    const std::string& silent = c.on_stdout ? exit.err : exit.out;
    EXPECT_NE(shown.find(c.expected_part), std::string::npos) << name << ": " << shown;
    EXPECT_EQ(silent, "") << name;
  }
}

// Each listed subcommand must appear at the start of a help line, indented by two spaces. Each one
// must be found after the previous one. The trailing space keeps a name from matching the start of
// a longer word.
TEST(CommandLine, HelpListsSubcommandsInOrder) {
  auto cli = parse({"--help"});
  ASSERT_FALSE(cli);
  const std::string& help = cli.error().out;
  std::size_t last = 0;
  for (const char* name : {"parse ", "gui ", "validate ", "widgets ", "docs ", "debug ", "help "}) {
    const std::size_t at = help.find(std::string("\n  ") + name);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
}

}  // namespace
}  // namespace dialsmith::cli
