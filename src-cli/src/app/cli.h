// The command line of `dialsmith`: the records the commands receive and the
// CLI11 definition that fills them.
//
// `parse_command_line` either yields a `Cli` or says how the process ends
// right away: help and version texts on standard output with status 0, usage
// errors (and the help text when no argument is given) on standard error with
// status 2.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dialsmith::cli {

inline constexpr const char* PROGRAM_NAME = "dialsmith";
inline constexpr const char* ABOUT = "A beautiful GUI generator for WezTerm configuration files";
inline constexpr std::uint16_t DEFAULT_PORT = 5173;

struct ParseArgs {
  std::filesystem::path file;
  std::string format = "table";
  bool layout = false;
  bool operator==(const ParseArgs&) const = default;
};

struct GuiArgs {
  std::optional<std::filesystem::path> file;
  std::uint16_t port = DEFAULT_PORT;
  bool operator==(const GuiArgs&) const = default;
};

struct ValidateArgs {
  std::filesystem::path file;
  bool all = false;
  bool strict = false;  // status 1 when anything was found
  bool operator==(const ValidateArgs&) const = default;
};

struct WidgetsArgs {
  bool operator==(const WidgetsArgs&) const = default;
};

struct DocsArgs {
  std::optional<std::string> widget_type;
  std::string format = "markdown";
  bool operator==(const DocsArgs&) const = default;
};

struct DebugArgs {
  std::filesystem::path file;
  bool tokens = false;
  bool ast = false;
  bool widgets = false;
  bool operator==(const DebugArgs&) const = default;
};

inline constexpr const char* DEFAULT_SERVE_HOST = "127.0.0.1";

struct SetArgs {
  std::filesystem::path file;
  std::vector<std::string> pairs;  // KEY=VALUE, as given
  bool dry_run = false;
  std::string format = "text";  // text or json
  bool operator==(const SetArgs&) const = default;
};

struct InspectArgs {
  std::filesystem::path file;
  bool operator==(const InspectArgs&) const = default;
};

struct ServeArgs {
  std::filesystem::path file;
  std::uint16_t port = DEFAULT_PORT;
  std::string host = DEFAULT_SERVE_HOST;
  bool open = false;
  bool operator==(const ServeArgs&) const = default;
};

struct AnnotateArgs {
  std::filesystem::path file;
  bool write = false;
  std::string format = "text";  // text or json
  bool operator==(const AnnotateArgs&) const = default;
};

struct CheckArgs {
  std::filesystem::path file;
  std::string format = "text";  // text or json
  bool strict = false;          // status 1 on warnings too
  bool operator==(const CheckArgs&) const = default;
};

// `schemes`: the built-in colour scheme catalogue, filtered.
struct SchemesArgs {
  std::string format = "text";         // text or json
  std::optional<bool> dark;            // --dark: true, --light: false
  std::optional<std::string> pattern;  // case-insensitive substring of a name or alias
  bool operator==(const SchemesArgs&) const = default;
};

using Commands = std::variant<ParseArgs, GuiArgs, ValidateArgs, WidgetsArgs, DocsArgs, DebugArgs, SetArgs,
                              InspectArgs, ServeArgs, AnnotateArgs, CheckArgs, SchemesArgs>;

struct Cli {
  Commands command;
  bool debug = false;
  bool verbose = false;
  bool operator==(const Cli&) const = default;
};

// The parser ended the process instead of yielding a Cli.
struct EarlyExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
  bool operator==(const EarlyExit&) const = default;
};

// Which subcommands the parser defines: only the one a plain command line
// names (`dialsmith parse FILE`; none for `dialsmith --version`), which is
// quicker, or all of them. Either gives the same result for every command
// line; AsNeeded falls back to all of them whenever help, the version or an
// error might concern the others.
enum class Definition { AsNeeded, Everything };

std::expected<Cli, EarlyExit> parse_command_line(int argc, const char* const* argv,
                                                 Definition definition = Definition::AsNeeded);

// The log level word of the global flags: "debug" wins over "info" (verbose);
// otherwise "warn".
const char* log_level_word(const Cli& cli);

// Whether a command's standard output is a document another program reads
// (JSON): its log lines then go to standard error, so `-v inspect FILE | jq`
// works. Each command declares it with an overload of `prints_document`; the
// described commands print their log lines with their results, as always.
template <typename Args>
constexpr bool prints_document(const Args&) {
  return false;
}
inline bool prints_document(const InspectArgs&) { return true; }
inline bool prints_document(const SetArgs& args) { return args.format == "json"; }
inline bool prints_document(const AnnotateArgs& args) { return args.format == "json"; }
inline bool prints_document(const CheckArgs&) { return true; }  // a report like a compiler's, in either format
inline bool prints_document(const SchemesArgs& args) { return args.format == "json"; }

bool logs_to_stderr(const Cli& cli);

}  // namespace dialsmith::cli
