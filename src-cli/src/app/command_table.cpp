/*
 * Defines every command's options and positionals as constant tables, and pairs each command with
 * a function that turns parsed values into its typed record and a function that runs that record.
 * The parser is meant to read command_table(), call the chosen entry's record with a
 * ParsedArguments over that command's arguments and their values, and hand the result to run.
 * command_of maps a record back to its entry, and find_command maps a name to one. ArgumentDef and
 * ParsedArguments resolve an argument by any of its comma-separated names, so "-f" and "--format"
 * reach the same value.
 */
#include "app/command_table.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "commands/commands.h"

#ifndef DIALSMITH_VERSION
#error "DIALSMITH_VERSION (the project's version) must be defined by the build"
#endif

namespace dialsmith::cli {
namespace {

// A command's record type and handler, as the table's untyped entries.
template <typename Args>
bool owns(const Commands& command) {
  // Each entry names a different record type, so at most one entry's owns answers true for a given
  // record.
  return std::holds_alternative<Args>(command);
}

// Instantiated once per command, this yields a plain function pointer of the type CommandDef::run
// expects. It moves the record out of the variant into the handler's by-value parameter. std::get
// throws std::bad_variant_access if the variant holds another command's record, so run must only
// receive the record its own entry's record function made.
template <typename Args, CommandResult (*handler)(Args)>
CommandResult run(Commands&& command) {
  return handler(std::get<Args>(std::move(command)));
}

// Both --port options use Check::Port, so the text is digits no greater than 65535 and the cast
// never truncates. For example, "8080" gives 8080 and "0" gives 0, which serve's help reads as any
// free port.
std::uint16_t port_of(const std::string& text) {
  // The parser's port check accepted the text: digits only, at most 65535.
  return static_cast<std::uint16_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// The default port as the help shows it, and as the records hold it.
constexpr std::string_view kDefaultPort = "5173";
// Reads a digit string at compile time and compares it with value; "5173" accumulates 5, 51, 517,
// 5173. It assumes every character is a digit.
constexpr bool spells(std::string_view digits, unsigned value) {
  unsigned read = 0;
  for (const char digit : digits) read = read * 10 + static_cast<unsigned>(digit - '0');
  return read == value;
}
// The build fails if the port text shown in help and parsed into records differs from the numeric
// DEFAULT_PORT.
static_assert(spells(kDefaultPort, DEFAULT_PORT));

// The words a shell offers for each --format. They are namespace-scope arrays because
// ArgumentDef::words is a non-owning span that must stay valid as long as the table.
constexpr std::string_view kParseFormats[] = {"json", "table", "yaml"};
constexpr std::string_view kDocsFormats[] = {"markdown", "json", "text"};
constexpr std::string_view kTextOrJson[] = {"text", "json"};

// The format option of the commands that only know text and JSON.
constexpr ArgumentDef text_or_json_format{.names = "-f,--format",
                                           .help = "Output format (text, json)",
                                           .takes = Takes::Value,
                                           .value_word = "FORMAT",
                                           .default_value = "text",
                                           .check = Check::OneOf,
                                           .complete = Complete::Words,
                                           .words = kTextOrJson};

// A required positional called file that completes file names. It is shared by every command whose
// file must be given; gui's file is optional and is spelled out separately.
constexpr ArgumentDef file_argument(std::string_view help) {
  return {.names = "file",
          .help = help,
          .takes = Takes::Value,
          .value_word = "FILE",
          .required = true,
          .complete = Complete::Files};
}

// Flags take no value, since the default Takes::Flag applies to them.
constexpr ArgumentDef kGlobalFlags[] = {
    {.names = "-d,--debug", .help = "Enable debug output"},
    {.names = "-v,--verbose", .help = "Enable verbose output"},
};
// These two are not in any command's arguments array; the completions add help to every command
// and version to the top level only.
constexpr ArgumentDef kHelpFlag{.names = "-h,--help", .help = "Print this help message and exit"};
constexpr ArgumentDef kVersionFlag{.names = "-V,--version", .help = "Print version"};

// Options and positionals share one array in help order. The completions number the positionals in
// the order they appear among the array's entries.
constexpr ArgumentDef kParse[] = {
    file_argument("Configuration file to parse"),
    {.names = "-f,--format",
     .help = "Output format (json, table, yaml)",
     .takes = Takes::Value,
     .value_word = "FORMAT",
     .default_value = "table",
     .check = Check::Utf8,
     .complete = Complete::Words,
     .words = kParseFormats},
    {.names = "-l,--layout", .help = "Generate automatic layout"},
};

// gui's file has no required mark, so its record sets GuiArgs::file only when it is given.
constexpr ArgumentDef kGui[] = {
    {.names = "file",
     .help = "Configuration file to load",
     .takes = Takes::Value,
     .value_word = "FILE",
     .complete = Complete::Files},
    {.names = "-p,--port",
     .help = "Port for development server",
     .takes = Takes::Value,
     .value_word = "PORT",
     .default_value = kDefaultPort,
     .check = Check::Port},
};

constexpr ArgumentDef kValidate[] = {
    file_argument("Configuration file to validate"),
    {.names = "-a,--all", .help = "Show all validation details"},
    {.names = "--strict", .help = "Exit with status 1 when anything was found"},
};

// widget_type is optional; the record leaves DocsArgs::widget_type unset when it is absent.
constexpr ArgumentDef kDocs[] = {
    {.names = "widget_type",
     .help = "Widget type to document (optional)",
     .takes = Takes::Value,
     .value_word = "WIDGET_TYPE",
     .check = Check::Utf8},
    {.names = "-f,--format",
     .help = "Output format (markdown, json, text)",
     .takes = Takes::Value,
     .value_word = "FORMAT",
     .default_value = "markdown",
     .check = Check::Utf8,
     .complete = Complete::Words,
     .words = kDocsFormats},
};

constexpr ArgumentDef kDebug[] = {
    file_argument("Configuration file to debug"),
    {.names = "--tokens", .help = "Show lexer tokens"},
    {.names = "--ast", .help = "Show AST structure"},
    {.names = "--widgets", .help = "Show widget creation process"},
};

// pairs takes one or more values and stays the last positional, because the bash completion
// matches its pattern at every position from file's onward.
constexpr ArgumentDef kSet[] = {
    file_argument("Configuration file to change"),
    {.names = "pairs",
     .help = "Settings to change, as KEY=VALUE (key or widget id)",
     .takes = Takes::Values,
     .value_word = "KEY=VALUE",
     .required = true,
     .check = Check::KeyValue},
    {.names = "-n,--dry-run", .help = "Print the change as a unified diff; write nothing"},
    text_or_json_format,
};

constexpr ArgumentDef kInspect[] = {
    file_argument("Configuration file to describe"),
};

// Port 0 passes Check::Port; the help reads it as a request for any free port.
constexpr ArgumentDef kServe[] = {
    file_argument("Configuration file to tune"),
    {.names = "-p,--port",
     .help = "Port to listen on (0: any free port)",
     .takes = Takes::Value,
     .value_word = "PORT",
     .default_value = kDefaultPort,
     .check = Check::Port},
    {.names = "--host",
     .help = "Address to listen on",
     .takes = Takes::Value,
     .value_word = "ADDR",
     .default_value = DEFAULT_SERVE_HOST,
     .check = Check::Utf8},
    {.names = "--open", .help = "Open the address in the desktop's browser"},
};

constexpr ArgumentDef kAnnotate[] = {
    file_argument("Configuration file to annotate"),
    {.names = "-w,--write", .help = "Write the file (default: print a unified diff)"},
    text_or_json_format,
};

constexpr ArgumentDef kCheck[] = {
    file_argument("Configuration file to check"),
    text_or_json_format,
    {.names = "--strict", .help = "Exit with status 1 on warnings too"},
};

constexpr ArgumentDef kSchemes[] = {
    {.names = "pattern",
     .help = "Only schemes whose name or alias contains this (any case)",
     .takes = Takes::Value,
     .value_word = "PATTERN",
     .check = Check::Utf8},
    text_or_json_format,
    {.names = "--dark", .help = "Only dark schemes", .excludes = "--light"},
    {.names = "--light", .help = "Only light schemes"},
};

constexpr std::string_view kSchemesCredits =
    "Colour schemes: WezTerm's published colour scheme data (MIT licence, Copyright (c) 2018-Present Wez\n"
    "Furlong), gathered from the iTerm2-Color-Schemes, Gogh, base16 and terminal.sexy collections. Each\n"
    "scheme credits its author and origin: see the \"author\" and \"origin\" members of --format json.";

// help's only argument completes with the command names, help itself included.
constexpr ArgumentDef kHelp[] = {
    {.names = "command",
     .help = "The subcommand whose help to print",
     .takes = Takes::Value,
     .value_word = "COMMAND",
     .complete = Complete::Commands},
};

// Each record reads its arguments by names from its own arguments array; a name missing there
// aborts in ParsedArguments::find. widgets has no arguments, so its record is empty and its run
// discards it. The help entry sets no record, run or owns: the parser answers help itself, and
// command_of skips it.
const CommandDef kCommands[] = {
    {.name = "parse",
     .help = "Parse a configuration file and display widgets",
     .arguments = kParse,
     .record = [](const ParsedArguments& parsed) -> Commands {
       // --format is read without a given check, relying on the parser to fill value with the
       // default "table" when the option is absent.
       return ParseArgs{.file = parsed.value("file"),
                        .format = parsed.value("--format"),
                        .layout = parsed.flag("--layout")};
     },
     .run = run<ParseArgs, commands::handle_parse>,
     .owns = owns<ParseArgs>},
    {.name = "gui",
     .help = "Launch the GUI application",
     .arguments = kGui,
     .record = [](const ParsedArguments& parsed) -> Commands {
       GuiArgs args;
       // given tells an absent file from a given one, so GuiArgs::file stays unset unless a file
       // was named.
       if (parsed.given("file")) args.file = parsed.value("file");
       // --port always has text here, either the given value or kDefaultPort, so port_of never
       // sees an empty string.
       args.port = port_of(parsed.value("--port"));
       return args;
     },
     .run = run<GuiArgs, commands::handle_gui>,
     .owns = owns<GuiArgs>},
    {.name = "validate",
     .help = "Validate a configuration file",
     .arguments = kValidate,
     .record = [](const ParsedArguments& parsed) -> Commands {
       return ValidateArgs{
           .file = parsed.value("file"), .all = parsed.flag("--all"), .strict = parsed.flag("--strict")};
     },
     .run = run<ValidateArgs, commands::handle_validate>,
     .owns = owns<ValidateArgs>},
    {.name = "widgets",
     .help = "List available widget types",
     .arguments = {},
     .record = [](const ParsedArguments&) -> Commands { return WidgetsArgs{}; },
     .run = [](Commands&&) { return commands::handle_widgets(); },
     .owns = owns<WidgetsArgs>},
    {.name = "docs",
     .help = "Generate documentation for widgets",
     .arguments = kDocs,
     .record = [](const ParsedArguments& parsed) -> Commands {
       DocsArgs args;
       if (parsed.given("widget_type")) args.widget_type = parsed.value("widget_type");
       args.format = parsed.value("--format");
       return args;
     },
     .run = run<DocsArgs, commands::handle_docs>,
     .owns = owns<DocsArgs>},
    {.name = "debug",
     .help = "Debug configuration parsing",
     .arguments = kDebug,
     .record = [](const ParsedArguments& parsed) -> Commands {
       return DebugArgs{.file = parsed.value("file"),
                        .tokens = parsed.flag("--tokens"),
                        .ast = parsed.flag("--ast"),
                        .widgets = parsed.flag("--widgets")};
     },
     .run = run<DebugArgs, commands::handle_debug>,
     .owns = owns<DebugArgs>},
    {.name = "set",
     .help = "Change tuned values in a configuration file",
     .arguments = kSet,
     .record = [](const ParsedArguments& parsed) -> Commands {
       // values("pairs") carries the words of the Takes::Values positional; because it is
       // required, at least one pair is present.
       return SetArgs{.file = parsed.value("file"),
                      .pairs = parsed.values("pairs"),
                      .dry_run = parsed.flag("--dry-run"),
                      .format = parsed.value("--format")};
     },
     .run = run<SetArgs, commands::handle_set>,
     .owns = owns<SetArgs>},
    {.name = "inspect",
     .help = "Describe every widget of a configuration file as JSON",
     .arguments = kInspect,
     .record = [](const ParsedArguments& parsed) -> Commands { return InspectArgs{.file = parsed.value("file")}; },
     .run = run<InspectArgs, commands::handle_inspect>,
     .owns = owns<InspectArgs>},
    {.name = "serve",
     .help = "Tune a configuration file live in the browser",
     .arguments = kServe,
     .record = [](const ParsedArguments& parsed) -> Commands {
       // host is the given address or DEFAULT_SERVE_HOST; port goes through port_of, as gui's
       // does.
       return ServeArgs{.file = parsed.value("file"),
                        .port = port_of(parsed.value("--port")),
                        .host = parsed.value("--host"),
                        .open = parsed.flag("--open")};
     },
     .run = run<ServeArgs, commands::handle_serve>,
     .owns = owns<ServeArgs>},
    {.name = "annotate",
     .help = "Add decorators for the known settings of a plain configuration",
     .arguments = kAnnotate,
     .record = [](const ParsedArguments& parsed) -> Commands {
       return AnnotateArgs{
           .file = parsed.value("file"), .write = parsed.flag("--write"), .format = parsed.value("--format")};
     },
     .run = run<AnnotateArgs, commands::handle_annotate>,
     .owns = owns<AnnotateArgs>},
    {.name = "check",
     .help = "Check a configuration file against WezTerm's rules",
     .arguments = kCheck,
     .record = [](const ParsedArguments& parsed) -> Commands {
       return CheckArgs{
           .file = parsed.value("file"), .format = parsed.value("--format"), .strict = parsed.flag("--strict")};
     },
     .run = run<CheckArgs, commands::handle_check>,
     .owns = owns<CheckArgs>},
    {.name = "schemes",
     .help = "List WezTerm's built-in colour schemes",
     .arguments = kSchemes,
     .footer = kSchemesCredits,
     .record = [](const ParsedArguments& parsed) -> Commands {
       SchemesArgs args{.format = parsed.value("--format"), .dark = std::nullopt, .pattern = std::nullopt};
       if (parsed.given("pattern")) args.pattern = parsed.value("pattern");
       // dark stays nullopt when neither flag is given, meaning no filter; --dark sets it to true
       // and --light to false.
       if (parsed.flag("--dark")) args.dark = true;
       if (parsed.flag("--light")) args.dark = false;
       return args;
     },
     .run = run<SchemesArgs, commands::handle_schemes>,
     .owns = owns<SchemesArgs>},
    {.name = "help", .help = "Print this message or the help of the given subcommand", .arguments = kHelp},
};

}  // namespace

// Splits on each comma: "-f,--format" gives "-f" then "--format", "file" gives just "file", and
// empty names give an empty vector. A trailing comma adds no empty name, because the loop stops
// once the rest is empty.
std::vector<std::string_view> ArgumentDef::each_name() const {
  std::vector<std::string_view> each;
  std::string_view rest = names;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    each.push_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return each;
}

// "-f,--format" gives "--format", "--strict" gives itself, and the positional "file" stays "file".
std::string_view ArgumentDef::main_name() const {
  const std::vector<std::string_view> all = each_name();
  const auto long_name = std::ranges::find_if(all, [](std::string_view name) { return name.starts_with("--"); });
  return long_name != all.end() ? *long_name : all.front();
}

// specs_ and values_ are parallel, so the value for specs_[i] is values_[i] and the parser must
// supply values in the command's argument order. The search is linear and tries every name of each
// argument.
const ArgumentValue& ParsedArguments::find(std::string_view name) const {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const std::vector<std::string_view> names = specs_[i].each_name();
    if (std::ranges::find(names, name) != names.end()) return values_[i];
  }
  std::abort();  // a record asked for an argument its command lacks
}

std::span<const ArgumentDef> global_flags() { return kGlobalFlags; }
const ArgumentDef& help_flag() { return kHelpFlag; }
const ArgumentDef& version_flag() { return kVersionFlag; }
// The spans refer to arrays with static storage, so callers may keep them for the program's
// lifetime.
std::span<const CommandDef> command_table() { return kCommands; }

const CommandDef* find_command(std::string_view name) {
  // Compares each entry's name through a projection, help included, and returns null for an
  // unknown name.
  const auto found = std::ranges::find(kCommands, name, &CommandDef::name);
  return found != std::end(kCommands) ? &*found : nullptr;
}

const CommandDef* command_of(const Commands& command) {
  // The null check skips the help entry, whose owns is unset.
  const auto found =
      std::ranges::find_if(kCommands, [&](const CommandDef& def) { return def.owns && def.owns(command); });
  return found != std::end(kCommands) ? &*found : nullptr;
}

std::string_view version() { return DIALSMITH_VERSION; }
// Gives PROGRAM_NAME, a space, then the build's version string.
std::string version_text() { return std::string(PROGRAM_NAME) + " " + DIALSMITH_VERSION; }

}  // namespace dialsmith::cli
