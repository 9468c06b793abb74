#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_table.h"
#include "dialsmith_core/text/escape.h"
#include "dialsmith_core/text/unicode.h"
#include "app/logging.h"

namespace dialsmith::cli {
namespace {

// Text values (the format options, the docs widget type) must be valid UTF-8;
// paths are taken as the operating system passed them.
const CLI::Validator utf8_text(
    [](std::string& value) -> std::string {
      if (dialsmith_core::text::is_valid_utf8(value)) return {};
      return "value is not valid UTF-8";
    },
    "");

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// One of the given words.
CLI::Validator one_of(std::vector<std::string> words) {
  std::string listed;
  for (const std::string& word : words) listed += (listed.empty() ? "" : ", ") + word;
  return CLI::Validator(
      [words, listed](std::string& value) -> std::string {
        for (const std::string& word : words) {
          if (value == word) return {};
        }
        return "'" + value + "' is not one of: " + listed;
      },
      "");
}

// A KEY=VALUE pair of `set`: split at its first "=", the key not empty. The
// pair is quoted back escaped, as it may hold anything the shell passed.
const CLI::Validator key_value_pair(
    [](std::string& value) -> std::string {
      const std::size_t equal = value.find('=');
      if (equal != std::string::npos && equal > 0) return {};
      const std::string quoted = "'" + logging::escape_terminal_controls(value) + "'";
      if (equal == std::string::npos) return quoted + " is not KEY=VALUE: it has no '='";
      return quoted + " is not KEY=VALUE: the key before '=' is empty";
    },
    "");

const CLI::Validator port_range(
    [](std::string& value) -> std::string {
      if (parse_port(value)) return {};
      return "'" + value + "' is not a port: expected a whole number from 0 to 65535";
    },
    "");

// Where CLI11 puts what it parses: one value per argument of the global
// flags and of each command of the table, in the table's order. The vectors
// are sized before anything binds to them, so their addresses hold.
struct RawValues {
  std::vector<ArgumentValue> global;
  std::vector<std::vector<ArgumentValue>> commands;
};

void add_argument(CLI::App& app, const ArgumentDef& def, ArgumentValue& slot) {
  const std::string names(def.names);
  const std::string help(def.help);
  if (def.takes == Takes::Flag) {
    app.add_flag(names, slot.flag, help);
    return;
  }
  CLI::Option* option =
      def.takes == Takes::Values ? app.add_option(names, slot.values, help) : app.add_option(names, slot.value, help);
  option->type_name(std::string(def.value_word));
  if (def.required) option->required();
  if (!def.default_value.empty()) {
    slot.value = def.default_value;
    option->capture_default_str();
  }
  switch (def.check) {
    case Check::None:
      break;
    case Check::Utf8:
      option->check(utf8_text);
      break;
    case Check::OneOf:
      option->check(one_of({def.words.begin(), def.words.end()}));
      break;
    case Check::Port:
      option->check(port_range);
      break;
    case Check::KeyValue:
      option->check(utf8_text)->check(key_value_pair);
      break;
  }
}

// The global flags, accepted on the top level and on every subcommand.
void add_global_flags(CLI::App& app, RawValues& raw) {
  const std::span<const ArgumentDef> flags = global_flags();
  for (std::size_t i = 0; i < flags.size(); ++i) add_argument(app, flags[i], raw.global[i]);
}

CLI::App& define_command(CLI::App& app, const CommandDef& def, std::vector<ArgumentValue>& values) {
  CLI::App& sub = *app.add_subcommand(std::string(def.name), std::string(def.help));
  values.resize(def.arguments.size());
  for (std::size_t i = 0; i < def.arguments.size(); ++i) add_argument(sub, def.arguments[i], values[i]);
  for (const ArgumentDef& argument : def.arguments) {
    if (argument.excludes.empty()) continue;
    sub.get_option(std::string(argument.main_name()))->excludes(sub.get_option(std::string(argument.excludes)));
  }
  if (!def.footer.empty()) sub.footer(std::string(def.footer));
  return sub;
}

bool names_subcommand(std::string_view arg) { return find_command(arg) != nullptr; }

bool is_global_flag(std::string_view arg) {
  return arg == "-d" || arg == "--debug" || arg == "-v" || arg == "--verbose";
}

// Help (-h, --help, --help-all) or the version (-V, --version), alone or in a
// group of short flags such as -vh; anything that might be one counts.
bool may_ask_for_help_or_version(std::string_view arg) {
  if (arg.starts_with("--")) return arg.starts_with("--help") || arg.starts_with("--version");
  return arg.starts_with('-') && arg.find_first_of("hV") != std::string_view::npos;
}

// What a command line needs: its version text alone, the top level and one
// subcommand, or everything.
struct Needed {
  bool everything = true;
  bool version_only = false;
  std::optional<std::string_view> subcommand;  // without everything: the one subcommand, if any
};

// Defining every subcommand with all its options is most of the parser's
// work, and a command line normally needs one of them: the first argument
// that is not a global flag names it, it is not the help command (which
// describes the others), and no other argument names a second subcommand or
// asks for help. Asking for the version with nothing but global flags around
// it needs no parser at all. Any other command line gets every subcommand,
// so that its errors and help texts come out as they always do.
Needed needed_definitions(int argc, const char* const* argv) {
  Needed needed{.everything = false, .version_only = false, .subcommand = std::nullopt};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (is_global_flag(arg)) continue;
    if (!needed.subcommand && (arg == "-V" || arg == "--version")) {
      needed.version_only = true;
    } else if (may_ask_for_help_or_version(arg)) {
      return {};
    } else if (names_subcommand(arg)) {
      if (needed.subcommand || needed.version_only || arg == "help") return {};
      needed.subcommand = arg;
    } else if (!needed.subcommand) {
      return {};
    }
  }
  if (!needed.version_only && !needed.subcommand) return {};
  return needed;
}

// The top level, then the subcommands `needed` asks for.
void define(CLI::App& app, RawValues& raw, const Needed& needed) {
  app.set_help_flag(std::string(help_flag().names), std::string(help_flag().help));
  app.set_version_flag(std::string(version_flag().names), version_text(), std::string(version_flag().help));
  app.require_subcommand(1);
  raw.global.resize(global_flags().size());
  add_global_flags(app, raw);
  const std::span<const CommandDef> table = command_table();
  raw.commands.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!needed.everything && table[i].name != needed.subcommand) continue;
    add_global_flags(define_command(app, table[i], raw.commands[i]), raw);
  }
}

// The chosen command's values, with which of them the command line gave.
ParsedArguments parsed_arguments(const CLI::App& chosen, const CommandDef& def, RawValues& raw) {
  std::vector<ArgumentValue>& values = raw.commands[static_cast<std::size_t>(&def - command_table().data())];
  for (std::size_t i = 0; i < def.arguments.size(); ++i) {
    values[i].given = chosen.count(std::string(def.arguments[i].main_name())) > 0;
  }
  return ParsedArguments(def.arguments, values);
}

// The usage error text: the parser's message, the usage of the command it
// concerns and where to find help.
std::string usage_error(const CLI::App& app, const CLI::Error& error) {
  std::string command = PROGRAM_NAME;
  const CLI::App* concerned = &app;
  for (const CLI::App* sub : app.get_subcommands()) {
    if (sub->get_name() == "help") continue;
    command += " " + sub->get_name();
    concerned = sub;
  }
  // The message may quote an argument: its control characters are escaped.
  return "error: " + dialsmith_core::text::escape_for_terminal(error.what(), dialsmith_core::text::Layout::Keep) + "\n\n" + CLI::Formatter().make_usage(concerned, command) +
         "\nFor more information, try '" + command + " --help'.\n";
}

// The top level's help, even after a subcommand was chosen (App::help would
// describe the chosen subcommand instead).
std::string top_level_help(const CLI::App& app) {
  return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
}

EarlyExit on_stdout(int status, std::string text) { return EarlyExit{status, std::move(text), {}}; }
EarlyExit on_stderr(int status, std::string text) { return EarlyExit{status, {}, std::move(text)}; }

}  // namespace

std::expected<Cli, EarlyExit> parse_command_line(int argc, const char* const* argv, Definition definition) {
  const Needed needed = definition == Definition::AsNeeded ? needed_definitions(argc, argv) : Needed{};
  if (needed.version_only) return std::unexpected(on_stdout(0, version_text() + "\n"));

  CLI::App app(ABOUT, PROGRAM_NAME);
  RawValues raw;
  define(app, raw, needed);

  if (argc <= 1) return std::unexpected(on_stderr(2, app.help()));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return std::unexpected(on_stdout(0, app.help()));
  } catch (const CLI::CallForAllHelp&) {
    return std::unexpected(on_stdout(0, app.help("", CLI::AppFormatMode::All)));
  } catch (const CLI::CallForVersion& version) {
    return std::unexpected(on_stdout(0, std::string(version.what()) + "\n"));
  } catch (const CLI::ParseError& error) {
    // A mistyped command name or an unknown option reads better than "A
    // subcommand is required".
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      const std::string first = app.remaining().front();
      const CLI::ExtrasError unknown = first.starts_with('-')
                                           ? CLI::ExtrasError(std::vector<std::string>{first})
                                           : CLI::ExtrasError("unrecognized subcommand '" + first + "'",
                                                              CLI::ExitCodes::ExtrasError);
      return std::unexpected(on_stderr(2, usage_error(app, unknown)));
    }
    return std::unexpected(on_stderr(2, usage_error(app, error)));
  }

  // The parser requires exactly one subcommand.
  const CLI::App& chosen = *app.get_subcommands().front();
  const CommandDef& def = *find_command(chosen.get_name());
  const ParsedArguments parsed = parsed_arguments(chosen, def, raw);
  if (def.record == nullptr) {  // the help command
    const std::string& help_command = parsed.value("command");
    if (help_command.empty()) return std::unexpected(on_stdout(0, top_level_help(app)));
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == help_command) {
        return std::unexpected(on_stdout(0, sub->help(PROGRAM_NAME)));
      }
    }
    const CLI::ValidationError unknown("unrecognized subcommand '" + help_command + "'");
    return std::unexpected(on_stderr(2, usage_error(app, unknown)));
  }

  const ParsedArguments global(global_flags(), raw.global);
  Cli cli{.command = def.record(parsed), .debug = global.flag("--debug"), .verbose = global.flag("--verbose")};
  return cli;
}

const char* log_level_word(const Cli& cli) {
  if (cli.debug) return "debug";
  if (cli.verbose) return "info";
  return "warn";
}

bool logs_to_stderr(const Cli& cli) {
  return std::visit([](const auto& args) { return prints_document(args); }, cli.command);
}

}  // namespace dialsmith::cli
