#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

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

// The raw values CLI11 fills in; turned into the argument records afterwards.
struct RawValues {
  bool debug = false;
  bool verbose = false;
  ParseArgs parse;
  std::string parse_file;
  std::string gui_file;
  std::string gui_port = std::to_string(DEFAULT_PORT);
  ValidateArgs validate;
  std::string validate_file;
  DocsArgs docs;
  std::string docs_widget_type;
  DebugArgs debug_args;
  std::string debug_file;
  std::string help_command;
  SetArgs set;
  std::string set_file;
  InspectArgs inspect;
  std::string inspect_file;
  ServeArgs serve;
  std::string serve_file;
  std::string serve_port = std::to_string(DEFAULT_PORT);
  AnnotateArgs annotate;
  std::string annotate_file;
};

// The global flags, accepted on the top level and on every subcommand.
void add_global_flags(CLI::App& app, RawValues& raw) {
  app.add_flag("-d,--debug", raw.debug, "Enable debug output");
  app.add_flag("-v,--verbose", raw.verbose, "Enable verbose output");
}

void define_parse(CLI::App& app, RawValues& raw) {
  auto* parse = app.add_subcommand("parse", "Parse a configuration file and display widgets");
  parse->add_option("file", raw.parse_file, "Configuration file to parse")->type_name("FILE")->required();
  parse->add_option("-f,--format", raw.parse.format, "Output format (json, table, yaml)")
      ->type_name("FORMAT")
      ->capture_default_str()
      ->check(utf8_text);
  parse->add_flag("-l,--layout", raw.parse.layout, "Generate automatic layout");
  add_global_flags(*parse, raw);
}

void define_gui(CLI::App& app, RawValues& raw) {
  auto* gui = app.add_subcommand("gui", "Launch the GUI application");
  gui->add_option("file", raw.gui_file, "Configuration file to load")->type_name("FILE");
  gui->add_option("-p,--port", raw.gui_port, "Port for development server")
      ->type_name("PORT")
      ->capture_default_str()
      ->check(port_range);
  add_global_flags(*gui, raw);
}

void define_validate(CLI::App& app, RawValues& raw) {
  auto* validate = app.add_subcommand("validate", "Validate a configuration file");
  validate->add_option("file", raw.validate_file, "Configuration file to validate")->type_name("FILE")->required();
  validate->add_flag("-a,--all", raw.validate.all, "Show all validation details");
  validate->add_flag("--strict", raw.validate.strict, "Exit with status 1 when anything was found");
  add_global_flags(*validate, raw);
}

void define_widgets(CLI::App& app, RawValues& raw) {
  auto* widgets = app.add_subcommand("widgets", "List available widget types");
  add_global_flags(*widgets, raw);
}

void define_docs(CLI::App& app, RawValues& raw) {
  auto* docs = app.add_subcommand("docs", "Generate documentation for widgets");
  docs->add_option("widget_type", raw.docs_widget_type, "Widget type to document (optional)")
      ->type_name("WIDGET_TYPE")
      ->check(utf8_text);
  docs->add_option("-f,--format", raw.docs.format, "Output format (markdown, json, text)")
      ->type_name("FORMAT")
      ->capture_default_str()
      ->check(utf8_text);
  add_global_flags(*docs, raw);
}

void define_debug(CLI::App& app, RawValues& raw) {
  auto* debug = app.add_subcommand("debug", "Debug configuration parsing");
  debug->add_option("file", raw.debug_file, "Configuration file to debug")->type_name("FILE")->required();
  debug->add_flag("--tokens", raw.debug_args.tokens, "Show lexer tokens");
  debug->add_flag("--ast", raw.debug_args.ast, "Show AST structure");
  debug->add_flag("--widgets", raw.debug_args.widgets, "Show widget creation process");
  add_global_flags(*debug, raw);
}

void define_set(CLI::App& app, RawValues& raw) {
  auto* set = app.add_subcommand("set", "Change tuned values in a configuration file");
  set->add_option("file", raw.set_file, "Configuration file to change")->type_name("FILE")->required();
  set->add_option("pairs", raw.set.pairs, "Settings to change, as KEY=VALUE (key or widget id)")
      ->type_name("KEY=VALUE")
      ->required()
      ->check(utf8_text)
      ->check(key_value_pair);
  set->add_flag("-n,--dry-run", raw.set.dry_run, "Print the change as a unified diff; write nothing");
  set->add_option("-f,--format", raw.set.format, "Output format (text, json)")
      ->type_name("FORMAT")
      ->capture_default_str()
      ->check(one_of({"text", "json"}));
  add_global_flags(*set, raw);
}

void define_inspect(CLI::App& app, RawValues& raw) {
  auto* inspect = app.add_subcommand("inspect", "Describe every widget of a configuration file as JSON");
  inspect->add_option("file", raw.inspect_file, "Configuration file to describe")->type_name("FILE")->required();
  add_global_flags(*inspect, raw);
}

void define_serve(CLI::App& app, RawValues& raw) {
  auto* serve = app.add_subcommand("serve", "Tune a configuration file live in the browser");
  serve->add_option("file", raw.serve_file, "Configuration file to tune")->type_name("FILE")->required();
  serve->add_option("-p,--port", raw.serve_port, "Port to listen on (0: any free port)")
      ->type_name("PORT")
      ->capture_default_str()
      ->check(port_range);
  serve->add_option("--host", raw.serve.host, "Address to listen on")
      ->type_name("ADDR")
      ->capture_default_str()
      ->check(utf8_text);
  serve->add_flag("--open", raw.serve.open, "Open the address in the desktop's browser");
  add_global_flags(*serve, raw);
}

void define_annotate(CLI::App& app, RawValues& raw) {
  auto* annotate = app.add_subcommand("annotate", "Add decorators for the known settings of a plain configuration");
  annotate->add_option("file", raw.annotate_file, "Configuration file to annotate")->type_name("FILE")->required();
  annotate->add_flag("-w,--write", raw.annotate.write, "Write the file (default: print a unified diff)");
  annotate->add_option("-f,--format", raw.annotate.format, "Output format (text, json)")
      ->type_name("FORMAT")
      ->capture_default_str()
      ->check(one_of({"text", "json"}));
  add_global_flags(*annotate, raw);
}

void define_help(CLI::App& app, RawValues& raw) {
  auto* help = app.add_subcommand("help", "Print this message or the help of the given subcommand");
  help->add_option("command", raw.help_command, "The subcommand whose help to print")->type_name("COMMAND");
  add_global_flags(*help, raw);
}

// Every subcommand, in the order the top level's help lists them.
struct Subcommand {
  std::string_view name;
  void (*define)(CLI::App&, RawValues&);
};
constexpr Subcommand kSubcommands[] = {
    {"parse", define_parse},     {"gui", define_gui},         {"validate", define_validate},
    {"widgets", define_widgets}, {"docs", define_docs},       {"debug", define_debug},
    {"set", define_set},         {"inspect", define_inspect}, {"serve", define_serve},
    {"annotate", define_annotate}, {"help", define_help},
};

bool names_subcommand(std::string_view arg) {
  return std::ranges::any_of(kSubcommands, [arg](const Subcommand& sub) { return sub.name == arg; });
}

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

std::string version_text() { return std::string(PROGRAM_NAME) + " " + VERSION; }

// The top level, then the subcommands `needed` asks for.
void define(CLI::App& app, RawValues& raw, const Needed& needed) {
  app.set_version_flag("-V,--version", version_text(), "Print version");
  app.require_subcommand(1);
  add_global_flags(app, raw);
  for (const Subcommand& sub : kSubcommands) {
    if (needed.everything || sub.name == needed.subcommand) sub.define(app, raw);
  }
}

// The record of the subcommand the parser chose (any but help).
Commands chosen_command(const CLI::App& chosen, RawValues& raw) {
  const std::string& name = chosen.get_name();
  if (name == "parse") {
    raw.parse.file = raw.parse_file;
    return std::move(raw.parse);
  }
  if (name == "gui") {
    GuiArgs args;
    if (chosen.count("file") > 0) args.file = raw.gui_file;
    args.port = *parse_port(raw.gui_port);
    return args;
  }
  if (name == "validate") {
    raw.validate.file = raw.validate_file;
    return std::move(raw.validate);
  }
  if (name == "widgets") return WidgetsArgs{};
  if (name == "docs") {
    if (chosen.count("widget_type") > 0) raw.docs.widget_type = raw.docs_widget_type;
    return std::move(raw.docs);
  }
  if (name == "set") {
    raw.set.file = raw.set_file;
    return std::move(raw.set);
  }
  if (name == "inspect") {
    raw.inspect.file = raw.inspect_file;
    return std::move(raw.inspect);
  }
  if (name == "serve") {
    raw.serve.file = raw.serve_file;
    raw.serve.port = *parse_port(raw.serve_port);
    return std::move(raw.serve);
  }
  if (name == "annotate") {
    raw.annotate.file = raw.annotate_file;
    return std::move(raw.annotate);
  }
  raw.debug_args.file = raw.debug_file;
  return std::move(raw.debug_args);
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
  if (chosen.get_name() == "help") {
    if (raw.help_command.empty()) return std::unexpected(on_stdout(0, top_level_help(app)));
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == raw.help_command) {
        return std::unexpected(on_stdout(0, sub->help(PROGRAM_NAME)));
      }
    }
    const CLI::ValidationError unknown("unrecognized subcommand '" + raw.help_command + "'");
    return std::unexpected(on_stderr(2, usage_error(app, unknown)));
  }

  Cli cli{.command = chosen_command(chosen, raw), .debug = raw.debug, .verbose = raw.verbose};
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
