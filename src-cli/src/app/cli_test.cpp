// The command-line definition, run in-process: which record each command line
// yields, and which ones end the process early with what status and stream.
#include "app/cli.h"

#include "command_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialsmith::cli {
namespace {

// Puts the program name in front as argv[0], which parse_command_line skips, then builds a const
// char* array pointing into args. Because args is a by-value copy that lives until the call
// returns, those pointers stay valid for the whole parse. The definition defaults to AsNeeded, the
// same path the program itself takes, so most tests exercise the shortened definition.
std::expected<Cli, EarlyExit> parse(std::vector<std::string> args, Definition definition = Definition::AsNeeded) {
  args.insert(args.begin(), "dialsmith");
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data(), definition);
}

// Joins the arguments with single spaces for failure messages. An empty list reads "(none)", so
// the empty command line still names itself in test output.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text.empty() ? "(none)" : text;
}

// Global flags may come before the subcommand, after it, or between its own arguments, because
// define adds them to the top level and to every subcommand it defines. The level word follows
// log_level_word: debug wins when both are set. For example, "-d widgets -v" gives debug true,
// verbose true and the word "debug".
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
    // The streamed text is only built when the assertion fails, so cli.error() is read only when
    // there is no Cli.
    ASSERT_TRUE(cli.has_value()) << c.args.front() << ": " << cli.error().err;
    EXPECT_EQ(cli->debug, c.debug) << c.args.front();
    EXPECT_EQ(cli->verbose, c.verbose) << c.args.front();
    EXPECT_STREQ(log_level_word(*cli), c.level) << c.args.front();
  }
}

// The record a command line yields; fails the test when it yields none.
template <typename Args>
Args record_of(std::vector<std::string> args) {
  // This helper uses EXPECT and ADD_FAILURE rather than ASSERT, since gtest's fatal assertions
  // only work in functions returning void. A failed parse, or a Cli holding another alternative,
  // records a failure and returns a default-constructed record, so the caller's checks still run.
  auto cli = parse(args);
  EXPECT_TRUE(cli.has_value()) << args.front() << ": " << (cli ? "" : cli.error().err);
  if (!cli || !std::holds_alternative<Args>(cli->command)) {
    ADD_FAILURE() << "wrong command for " << args.front();
    return Args{};
  }
  return std::get<Args>(cli->command);
}

// Options left out take the defaults that add_argument stored from the table: "table" for parse,
// port 5173 for gui and "markdown" for docs.
TEST(CommandLine, ArgumentRecords) {
  const auto parse_default = record_of<ParseArgs>({"parse", "in.lua"});
  EXPECT_EQ(parse_default.file, "in.lua");
  EXPECT_EQ(parse_default.format, "table");
  EXPECT_FALSE(parse_default.layout);

  // Any format text is accepted; the command decides what it means.
  const auto parse_xml = record_of<ParseArgs>({"parse", "--format", "xml", "-l", "in.lua"});
  EXPECT_EQ(parse_xml.format, "xml");
  EXPECT_TRUE(parse_xml.layout);

  const auto gui_default = record_of<GuiArgs>({"gui"});
  EXPECT_FALSE(gui_default.file.has_value());
  EXPECT_EQ(gui_default.port, 5173);

  // Port 0 is accepted, since parse_port allows every whole number from 0 through 65535 inclusive.
  const auto gui_zero = record_of<GuiArgs>({"gui", "x.lua", "-p", "0"});
  EXPECT_EQ(gui_zero.file, std::filesystem::path("x.lua"));
  EXPECT_EQ(gui_zero.port, 0);
  EXPECT_EQ(record_of<GuiArgs>({"gui", "--port=65535"}).port, 65535);
  // std::from_chars reads "08080" as the decimal 8080; a leading zero is neither octal nor an
  // error.
  EXPECT_EQ(record_of<GuiArgs>({"gui", "-p", "08080"}).port, 8080);

  const auto validate = record_of<ValidateArgs>({"validate", "-a", "in.lua"});
  EXPECT_EQ(validate.file, "in.lua");
  EXPECT_TRUE(validate.all);
  EXPECT_FALSE(record_of<ValidateArgs>({"validate", "in.lua"}).all);

  const auto docs_default = record_of<DocsArgs>({"docs"});
  EXPECT_FALSE(docs_default.widget_type.has_value());
  EXPECT_EQ(docs_default.format, "markdown");

  const auto docs_json = record_of<DocsArgs>({"docs", "slider", "-f", "json"});
  EXPECT_EQ(docs_json.widget_type, "slider");
  EXPECT_EQ(docs_json.format, "json");

  // The positional file may sit between flags, and the flags may come in any order.
  const auto debug = record_of<DebugArgs>({"debug", "--widgets", "in.lua", "--tokens"});
  EXPECT_EQ(debug.file, "in.lua");
  EXPECT_TRUE(debug.tokens);
  EXPECT_FALSE(debug.ast);
  EXPECT_TRUE(debug.widgets);

  // widgets takes no arguments; this line only checks that it yields the WidgetsArgs alternative.
  record_of<WidgetsArgs>({"widgets"});
}

// Paths carry no Check::Utf8, so a byte string that would fail that check still parses, and
// file.native() holds exactly the bytes that were passed.
TEST(CommandLine, PathsKeepTheBytesTheSystemPassed) {
  auto cli = parse({"parse", "caf\xe9.lua"});
  ASSERT_TRUE(cli);
  EXPECT_EQ(std::get<ParseArgs>(cli->command).file.native(), "caf\xe9.lua");
}

// Each case checks the status, that the expected text is on the right stream and that the other
// stream is empty. Help and version go to stdout with status 0; usage errors, and the help printed
// for an empty command line, go to stderr with status 2.
TEST(CommandLine, EarlyExits) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool on_stdout;            // otherwise on stderr
    std::string expected_part;
  };
  // The port cases follow parse_port. std::from_chars into an unsigned value rejects a leading '-'
  // or '+'. It stops at '.', so the end is not reached for "1.5". It reports out of range for the
  // 20-digit value. An empty value after "--port=" returns nullopt before from_chars is called.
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
      // The global flags are accepted after the help command too.
      {{"help", "-v"}, 0, true, "Debug configuration parsing"},
      {{"help", "validate", "--debug"}, 0, true, "Show all validation details"},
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
    // Uses the first one or two arguments as the label, which is enough to tell the cases apart in
    // failure output.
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

// A usage error names what went wrong, shows the usage of the command it
// concerns and where its help is.
TEST(CommandLine, UsageErrorsShowMessageAndUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Rebuilds usage_error's layout: "error: " and the message, a blank line, the formatter's usage
  // for the concerned command, a blank line, and the hint naming that same command.
  const auto report = [](const std::string& message, const std::string& command, const std::string& usage) {
    return "error: " + message + "\n\nUsage: " + command + usage + "\n\nFor more information, try '" + command +
           " --help'.\n";
  };
  // "frobnicate" and "--frobnicate" first fail as "A subcommand is required". parse_command_line
  // rewrites that error because no subcommand was chosen and arguments remain. A first remaining
  // argument starting with '-' becomes an ExtrasError listing it; anything else becomes
  // "unrecognized subcommand". "help frobnicate" fails in the help command's own lookup, so its
  // usage is the top level's.
  const Case cases[] = {
      {{"-v"}, report("A subcommand is required", "dialsmith", " [OPTIONS] SUBCOMMAND")},
      {{"parse"}, report("file is required", "dialsmith parse", " [OPTIONS] file")},
      {{"gui", "-p", "x"},
       report("--port: 'x' is not a port: expected a whole number from 0 to 65535", "dialsmith gui",
              " [OPTIONS] [file]")},
      {{"frobnicate"}, report("unrecognized subcommand 'frobnicate'", "dialsmith", " [OPTIONS] SUBCOMMAND")},
      // An unknown option is no subcommand.
      {{"--frobnicate"},
       report("The following argument was not expected: --frobnicate", "dialsmith", " [OPTIONS] SUBCOMMAND")},
      {{"-v", "--frobnicate"},
       report("The following argument was not expected: --frobnicate", "dialsmith", " [OPTIONS] SUBCOMMAND")},
      // Inside a subcommand, with the global flags on either side.
      {{"-d", "parse"}, report("file is required", "dialsmith parse", " [OPTIONS] file")},
      {{"validate", "--verbose"}, report("file is required", "dialsmith validate", " [OPTIONS] file")},
      {{"-v", "parse", "x.lua", "--frobnicate"},
       report("The following argument was not expected: --frobnicate", "dialsmith parse", " [OPTIONS] file")},
      {{"parse", "x.lua", "y.lua"},
       report("The following argument was not expected: y.lua", "dialsmith parse", " [OPTIONS] file")},
      {{"set", "x.lua", "font_size"},
       report("pairs: 'font_size' is not KEY=VALUE: it has no '='", "dialsmith set", " [OPTIONS] file pairs...")},
      {{"help", "frobnicate"}, report("unrecognized subcommand 'frobnicate'", "dialsmith", " [OPTIONS] SUBCOMMAND")},
  };
  // Compares stderr byte for byte, so any change to usage_error's layout or to the formatter's
  // usage line shows up here.
  for (const auto& c : cases) {
    auto cli = parse(c.args);
    ASSERT_FALSE(cli.has_value()) << c.args.front();
    EXPECT_EQ(cli.error().status, 2) << c.args.front();
    EXPECT_EQ(cli.error().err, c.err);
    EXPECT_EQ(cli.error().out, "") << c.args.front();
  }
}

// Every command's help shows its about text, each of its arguments with its
// help text, and the defaults of the options that have one.
TEST(CommandLine, HelpOfEveryCommand) {
  struct Case {
    std::string command;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"parse",
       {"Parse a configuration file and display widgets", "Configuration file to parse", "FILE",
        "-f,--format FORMAT=table", "Output format (json, table, yaml)", "-l,--layout", "Generate automatic layout"}},
      {"gui",
       {"Launch the GUI application", "Configuration file to load", "-p,--port PORT=5173",
        "Port for development server"}},
      {"validate",
       {"Validate a configuration file", "Configuration file to validate", "-a,--all", "Show all validation details"}},
      {"widgets", {"List available widget types"}},
      {"docs",
       {"Generate documentation for widgets", "WIDGET_TYPE", "Widget type to document (optional)",
        "-f,--format FORMAT=markdown", "Output format (markdown, json, text)"}},
      {"debug",
       {"Debug configuration parsing", "Configuration file to debug", "--tokens", "Show lexer tokens", "--ast",
        "Show AST structure", "--widgets", "Show widget creation process"}},
  };
  for (const auto& c : cases) {
    // Both ways of asking must give a text containing every part. "CMD --help" goes through
    // CLI11's CallForHelp. "help CMD" goes through the help command's search over
    // get_subcommands({}) and sub->help(PROGRAM_NAME).
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{c.command, "--help"}, std::vector<std::string>{"help", c.command}}) {
      auto cli = parse(args);
      ASSERT_FALSE(cli.has_value()) << c.command;
      EXPECT_EQ(cli.error().status, 0) << c.command;
      const std::string& help = cli.error().out;
      for (const std::string& part : c.parts) EXPECT_NE(help.find(part), std::string::npos) << c.command << ": " << part;
      // define adds the global flags to each subcommand, so each subcommand's help lists them too.
      EXPECT_NE(help.find("-d,--debug"), std::string::npos) << c.command;
      EXPECT_NE(help.find("Enable verbose output"), std::string::npos) << c.command;
    }
  }
  // The top level: about text, version, global flags and every command's about text.
  auto top = parse({"--help"});
  ASSERT_FALSE(top.has_value());
  for (const char* part : {"A beautiful GUI generator for WezTerm configuration files", "-V,--version",
                           "-d,--debug", "Enable debug output", "-v,--verbose", "Enable verbose output",
                           "Launch the GUI application", "List available widget types"}) {
    EXPECT_NE(top.error().out.find(part), std::string::npos) << part;
  }
}

// A plain command line defines only the subcommand it names; every result,
// records, help, versions and usage errors alike, must be the one the full
// definition gives, byte for byte.
TEST(CommandLine, DefiningOnlyTheNamedSubcommandChangesNothing) {
  // Each line is parsed twice, with AsNeeded and with Everything, and the results must match. The
  // cases probe needed_definitions' fallbacks. "-dv" and "--debug=1" are not exact global-flag
  // matches, so they force every subcommand. "-V --version" stays version_only, because no
  // subcommand was seen when the second word arrives. "-v --version x.lua" falls back to
  // everything, because x.lua is not a subcommand and none is set yet.
  const std::vector<std::string> cases[] = {
      // Plain command lines, global flags before and after the subcommand.
      {"parse", "x.lua"},
      {"-d", "parse", "x.lua"},
      {"parse", "x.lua", "-v"},
      {"--verbose", "-d", "validate", "--all", "x.lua", "--debug"},
      {"parse", "--format", "json", "-l", "x.lua"},
      {"parse", "--format=yaml", "x.lua"},
      {"gui"},
      {"gui", "x.lua", "-p", "0"},
      {"validate", "--strict", "x.lua"},
      {"widgets"},
      {"-v", "widgets", "-d"},
      {"docs", "slider", "-f", "json"},
      {"debug", "--tokens", "--ast", "--widgets", "x.lua"},
      {"set", "x.lua", "font_size=15", "config.colors=x", "-n", "--format", "json"},
      {"inspect", "x.lua"},
      {"serve", "x.lua", "--host", "::1", "-p", "0", "--open"},
      {"annotate", "x.lua", "-w", "-f", "json"},
      // Unknown subcommands and options, and a second subcommand.
      {"frobnicate"},
      {"-v", "frobnicate", "parse"},
      {"-x", "parse", "x.lua"},
      {"-dv", "widgets"},
      {"--debug=1", "widgets"},
      {"parse", "x.lua", "widgets"},
      {"widgets", "help"},
      {"widgets", "extra"},
      // Help and the version, before, after and inside a subcommand.
      {"help"},
      {"help", "parse"},
      {"-d", "help", "validate", "-v"},
      {"help", "frobnicate"},
      {"parse", "--help"},
      {"parse", "x.lua", "-h"},
      {"validate", "-ah", "x.lua"},
      {"docs", "--help-all"},
      {"--version"},
      {"-V"},
      {"-d", "--version"},
      {"--version", "-v"},
      {"-V", "--version"},
      {"--version", "parse", "x.lua"},
      {"-v", "--version", "x.lua"},
      {"--version=1"},
      {"parse", "--version"},
      {"parse", "x.lua", "-V"},
      {"widgets", "-vV"},
      {"parse", "--", "-h"},
      // Usage errors inside a subcommand.
      {"parse"},
      {"-d", "parse"},
      {"parse", "-f"},
      {"parse", "x.lua", "--frobnicate"},
      {"parse", "-f", "j\xffson", "x.lua"},
      {"gui", "-p", "65536"},
      {"gui", "--port="},
      {"set", "x.lua"},
      {"set", "x.lua", "=15"},
      {"set", "x.lua", "a=1", "-f", "xml"},
      {"docs", "sl\xc3"},
      {"serve", "x.lua", "-p", "x"},
      {"annotate"},
      {"debug", "--ast"},
      // Paths that look like options or global flags.
      {"parse", "--", "-d"},
      {"parse", "--", "parse"},
      {},
  };
  for (const auto& args : cases) {
    const auto as_needed = parse(args);
    const auto everything = parse(args, Definition::Everything);
    // Both definitions must agree on whether a Cli comes out at all before their contents are
    // compared.
    ASSERT_EQ(as_needed.has_value(), everything.has_value()) << joined(args);
    if (as_needed) {
      // Cli's defaulted operator== compares the chosen record, field by field, and both global
      // flags.
      EXPECT_TRUE(*as_needed == *everything) << joined(args);
    } else {
      // For early exits, all three fields must match: the status and both streams, text included.
      EXPECT_EQ(as_needed.error().status, everything.error().status) << joined(args);
      EXPECT_EQ(as_needed.error().out, everything.error().out) << joined(args);
      EXPECT_EQ(as_needed.error().err, everything.error().err) << joined(args);
    }
  }
}

TEST(CommandLine, HelpListsSubcommandsInOrder) {
  // define adds subcommands in command_table's order, and the top-level help must list them in
  // that order. Each name is found at the start of an indented line as "\n  name ", and each
  // position must be after the previous one.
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

// The table is what the man page and the completions are made from: every
// argument it lists must be what the parser's help shows, and every record
// the parser makes must go back to the command that made it (its handler).
TEST(CommandTable, HelpShowsEveryArgumentOfTheTable) {
  for (const CommandDef& command : command_table()) {
    auto cli = parse({std::string(command.name), "--help"});
    ASSERT_FALSE(cli.has_value()) << command.name;
    const std::string& help = cli.error().out;
    // The test requires a subcommand's help to begin with its about text followed by a newline.
    EXPECT_TRUE(help.starts_with(std::string(command.help) + "\n")) << command.name;
    EXPECT_NE(help.find(std::string(help_flag().names) + " "), std::string::npos) << command.name;
    for (const ArgumentDef& def : command.arguments) {
      // Options show their names joined by commas, positionals their name and value word.
      const std::string shown = def.is_positional()
                                    ? std::string(def.names) + " " + std::string(def.value_word)
                                    : std::string(def.names);
      EXPECT_NE(help.find("  " + shown), std::string::npos) << command.name << ": " << shown;
      EXPECT_NE(help.find(std::string(def.help)), std::string::npos) << command.name << ": " << def.help;
      // A default shows as WORD=VALUE only when default_value is not empty, because add_argument
      // calls capture_default_str only then.
      if (!def.default_value.empty()) {
        const std::string with_default = std::string(def.value_word) + "=" + std::string(def.default_value);
        EXPECT_NE(help.find(with_default), std::string::npos) << command.name << ": " << with_default;
      }
    }
    // The global flags must appear in every subcommand's help, not only at the top level.
    for (const ArgumentDef& def : global_flags()) {
      EXPECT_NE(help.find(std::string(def.names)), std::string::npos) << command.name;
    }
  }
  auto top = parse({"--help"});
  ASSERT_FALSE(top.has_value());
  // The version flag is defined only on the top level, so only the top-level help is checked for
  // it.
  EXPECT_NE(top.error().out.find(std::string(version_flag().names) + " "), std::string::npos);
  for (const CommandDef& command : command_table()) {
    // Each command's name must appear indented and followed by a space in the top-level listing,
    // next to its help text.
    EXPECT_NE(top.error().out.find("  " + std::string(command.name) + " "), std::string::npos) << command.name;
    EXPECT_NE(top.error().out.find(std::string(command.help)), std::string::npos) << command.name;
  }
}

TEST(CommandTable, EveryRecordBelongsToTheCommandThatMadeIt) {
  // Counts the commands that have a record function; the help command has none and is skipped.
  std::size_t runnable = 0;
  for (const CommandDef& command : command_table()) {
    if (command.record == nullptr) continue;  // help
    ++runnable;
    std::vector<std::string> args{std::string(command.name)};
    for (const ArgumentDef& def : command.arguments) {
      // Builds the shortest line each command accepts by adding one value per required positional.
      // It uses "k=v" where the KeyValue check needs an '=' with a key before it, and "x.lua"
      // elsewhere.
      if (def.is_positional() && def.required) args.push_back(def.check == Check::KeyValue ? "k=v" : "x.lua");
    }
    auto cli = parse(args);
    ASSERT_TRUE(cli.has_value()) << joined(args) << ": " << cli.error().err;
    // command_of must lead back to this very table entry, compared by address, and every runnable
    // command needs a run function.
    EXPECT_EQ(command_of(cli->command), &command) << joined(args);
    EXPECT_NE(command.run, nullptr) << command.name;
  }
  // The number of runnable commands must equal the number of alternatives in Commands.
  EXPECT_EQ(runnable, std::variant_size_v<Commands>);
  // find_command returns null for a name not in the table; names_subcommand and the help command's
  // lookup rely on this.
  EXPECT_EQ(find_command("frobnicate"), nullptr);
}

TEST(CommandTable, VersionIsTheProjectVersion) {
  auto cli = parse({"--version"});
  ASSERT_FALSE(cli.has_value());
  // The version text is the program name, a space, version() and a newline, and version() must
  // equal the build's DIALSMITH_VERSION.
  EXPECT_EQ(cli.error().out, "dialsmith " + std::string(version()) + "\n");
  EXPECT_EQ(version(), DIALSMITH_VERSION);
}

}  // namespace
}  // namespace dialsmith::cli
