// The one table of dialsmith's commands: for each, its name, help text,
// options and positional arguments (with their help, value word, default,
// check and the values a shell may offer), how the parsed values become its
// argument record and which handler runs it.
//
// The command-line parser, the dispatch at start-up, the man page and the
// shell completions are all made from this table, so a command is added or
// changed here alone. The order of the table is the order of the help text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "app/front_error.h"

namespace dialsmith::cli {

// What an argument takes.
enum class Takes {
  Flag,   // nothing: present or not
  Value,  // one value
  Values  // one or more values (a positional only)
};

// What a value must be for the parser to accept it.
enum class Check {
  None,     // anything the system passed (paths)
  Utf8,     // valid UTF-8 text
  OneOf,    // one of `words`
  Port,     // a whole number from 0 to 65535
  KeyValue  // valid UTF-8 text of the form KEY=VALUE
};

// What a shell offers when completing the value.
enum class Complete { Nothing, Files, Words, Commands };

// An option (its names begin with '-') or a positional argument.
struct ArgumentDef {
  std::string_view names;  // as CLI11 takes them: "-f,--format", or "file" for a positional
  std::string_view help;
  Takes takes = Takes::Flag;
  std::string_view value_word = {};     // FILE, FORMAT, ...; empty for a flag
  std::string_view default_value = {};  // shown as WORD=default; empty: no default
  bool required = false;
  Check check = Check::None;
  Complete complete = Complete::Nothing;
  std::span<const std::string_view> words = {};  // the known values, offered by completion
  std::string_view excludes = {};  // the name of an option of the same command it cannot be given with

  bool is_positional() const { return !names.starts_with('-'); }
  // The names one by one ("-f", "--format"), or the positional's name.
  std::vector<std::string_view> each_name() const;
  // The first long name, else the first name.
  std::string_view main_name() const;
};

// What the parser filled in for one argument.
struct ArgumentValue {
  bool flag = false;
  std::string value;
  std::vector<std::string> values;
  bool given = false;  // on the command line, not only defaulted
};

// The parsed values of the chosen command, looked up by any name of an
// argument ("--format", "-f" or "file"). A name the command lacks is a
// mistake in the table, caught by the parser's tests.
class ParsedArguments {
 public:
  ParsedArguments(std::span<const ArgumentDef> defs, std::span<const ArgumentValue> values)
      : specs_(defs), values_(values) {}
  bool flag(std::string_view name) const { return find(name).flag; }
  const std::string& value(std::string_view name) const { return find(name).value; }
  const std::vector<std::string>& values(std::string_view name) const { return find(name).values; }
  bool given(std::string_view name) const { return find(name).given; }

 private:
  const ArgumentValue& find(std::string_view name) const;
  std::span<const ArgumentDef> specs_;
  std::span<const ArgumentValue> values_;
};

struct CommandDef {
  std::string_view name;
  std::string_view help;
  std::span<const ArgumentDef> arguments;  // in the order the help lists them
  std::string_view footer = {};             // a paragraph the help ends with
  // The argument record of the parsed values; null for the help command,
  // which the parser answers itself.
  Commands (*record)(const ParsedArguments&) = nullptr;
  // Runs the command; it receives the record `record` made.
  CommandResult (*run)(Commands&&) = nullptr;
  // Whether a record is this command's.
  bool (*owns)(const Commands&) = nullptr;
};

// The global flags, accepted before and after any subcommand.
std::span<const ArgumentDef> global_flags();
// The help flag of every command and the version flag of the top level.
const ArgumentDef& help_flag();
const ArgumentDef& version_flag();
// Every command, help last, in the order the help lists them.
std::span<const CommandDef> command_table();
// The command of the given name, or null.
const CommandDef* find_command(std::string_view name);
// The command a record belongs to (never null for a parsed record).
const CommandDef* command_of(const Commands& command);

// The version text of -V/--version, and the version alone (the project's).
std::string version_text();
std::string_view version();

}  // namespace dialsmith::cli
