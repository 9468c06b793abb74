/*
 * Generates the bash, zsh and fish completion scripts as text by walking command_table() together
 * with the global, help and version flags. Shared helpers gather a command's options and its
 * positionals in table order. Options come as help first, version only at the top level, then the
 * command's own options, then the global flags. Other helpers turn an argument's Complete kind
 * into each shell's action: file names, a fixed word list, or the command names. Each generator
 * quotes its output with the escaping its shell needs. bash also gets a fixed engine that works
 * out the command, the pending option and the positional index from the words already typed.
 */
#include <string>
#include <string_view>
#include <vector>

#include "app/command_docs.h"
#include "app/command_table.h"

namespace dialsmith::cli {
namespace {

// Puts the separator only between words: {"a", "b"} gives "a b", and an empty list gives an empty
// string.
std::string joined(const std::vector<std::string_view>& words, std::string_view separator = " ") {
  std::string out;
  for (const std::string_view word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const CommandDef& command : command_table()) names.push_back(command.name);
  return names;
}

std::vector<std::string_view> words_of(const ArgumentDef& def) {
  // Commands completion offers every command name, help included; any other kind copies the def's
  // own words.
  if (def.complete == Complete::Commands) return command_names();
  return {def.words.begin(), def.words.end()};
}

// Every option a command accepts, the global flags and help included; the
// top level (no command) has the version flag instead of arguments.
std::vector<const ArgumentDef*> options_of(const CommandDef* command) {
  // The pointers refer to the table's own objects, so callers can compare them by address with
  // help_flag(), version_flag() or the global_flags() array.
  std::vector<const ArgumentDef*> options{&help_flag()};
  if (command == nullptr) options.push_back(&version_flag());
  if (command != nullptr) {
    for (const ArgumentDef& def : command->arguments) {
      if (!def.is_positional()) options.push_back(&def);
    }
  }
  for (const ArgumentDef& def : global_flags()) options.push_back(&def);
  return options;
}

std::vector<const ArgumentDef*> positionals_of(const CommandDef& command) {
  std::vector<const ArgumentDef*> positionals;
  for (const ArgumentDef& def : command.arguments) {
    if (def.is_positional()) positionals.push_back(&def);
  }
  return positionals;
}

// For the top level this gives -h, --help, -V, --version, -d, --debug, -v, --verbose; a command's
// own names come between help and the global flags.
std::vector<std::string_view> option_names(const CommandDef* command) {
  std::vector<std::string_view> names;
  for (const ArgumentDef* def : options_of(command)) {
    for (const std::string_view name : def->each_name()) names.push_back(name);
  }
  return names;
}

// Text inside single quotes of a POSIX shell.
std::string sh_quoted(std::string_view text) {
  // Closes the quote, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// --- bash -------------------------------------------------------------------

// The bash completion of a value: its words, file names or nothing.
std::string bash_value_action(const ArgumentDef& def) {
  // ":" is the shell's no-op, and it succeeds. An option that takes a value but offers nothing
  // therefore still makes _dialsmith_value succeed, so the engine skips its value word and offers
  // nothing in its place.
  switch (def.complete) {
    case Complete::Files:
      return "_dialsmith_files";
    case Complete::Words:
    case Complete::Commands:
      return "_dialsmith_words " + sh_quoted(joined(words_of(def)));
    case Complete::Nothing:
      break;
  }
  return ":";
}

// The loop takes the first word not starting with '-' as the command, then counts positionals. It
// skips each option's value word and a following "=", and treats every word after "--" as
// positional. _dialsmith_value is called there only to learn whether a word takes a value, and
// that call also fills COMPREPLY, so COMPREPLY is reset before each real completion.
constexpr std::string_view kBashEngine = R"(
_dialsmith_words() {
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}

_dialsmith_files() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

_dialsmith() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command="" word i positional=0 only_positionals=""
    # "--format=j" reaches us as "--format" "=" "j".
    if [[ $cur == = ]]; then
        cur=""
    elif [[ $prev == = && COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $command ]]; then
            [[ $word == -* ]] || command=$word
            continue
        fi
        if [[ -z $only_positionals ]]; then
            if [[ $word == -- ]]; then
                only_positionals=1
                continue
            fi
            if ((i + 1 < COMP_CWORD)) && _dialsmith_value "$command" "$word"; then
                ((i++))
                if [[ ${COMP_WORDS[i]} == = ]] && ((i + 1 < COMP_CWORD)); then ((i++)); fi
                continue
            fi
            [[ $word == -* ]] && continue
        fi
        ((positional++))
    done
    COMPREPLY=()
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            _dialsmith_options ""
        else
            _dialsmith_words "$_dialsmith_commands"
        fi
        return 0
    fi
    if [[ -z $only_positionals ]]; then
        COMPREPLY=()
        _dialsmith_value "$command" "$prev" && return 0
        if [[ $cur == -* ]]; then
            _dialsmith_options "$command"
            return 0
        fi
    fi
    COMPREPLY=()
    _dialsmith_positional "$command" "$positional"
    return 0
}

complete -F _dialsmith dialsmith
)";

}  // namespace

// Emits _dialsmith_options, _dialsmith_value and _dialsmith_positional as case statements keyed by
// command and word, then appends the fixed engine that calls them.
std::string bash_completion() {
  std::string out = "# bash completion for dialsmith " + std::string(version()) +
                    ", made from its command table at build time.\n\n";
  out += "_dialsmith_commands=" + sh_quoted(joined(command_names())) + "\n\n";

  out += "# The options of a command (\"\" for the top level).\n_dialsmith_options() {\n    case $1 in\n";
  // The empty key matches the engine's call before any command is typed, and offers help, version
  // and the global flags.
  out += "        \"\") _dialsmith_words " + sh_quoted(joined(option_names(nullptr))) + " ;;\n";
  for (const CommandDef& command : command_table()) {
    out += "        " + std::string(command.name) + ") _dialsmith_words " + sh_quoted(joined(option_names(&command))) +
           " ;;\n";
  }
  out += "    esac\n}\n\n";

  out += "# Completes the value of an option; fails for an option that takes none.\n";
  out += "_dialsmith_value() {\n    case \"$1 $2\" in\n";
  for (const CommandDef& command : command_table()) {
    for (const ArgumentDef* def : options_of(&command)) {
      // Flags get no case, so the catch-all return 1 reports them as taking no value. Each name of
      // an option gets its own alternative, for example "set -f"|"set --format".
      if (def->takes == Takes::Flag) continue;
      std::vector<std::string> patterns;
      for (const std::string_view name : def->each_name()) {
        patterns.push_back("\"" + std::string(command.name) + " " + std::string(name) + "\"");
      }
      std::string pattern;
      for (const std::string& p : patterns) pattern += (pattern.empty() ? "" : "|") + p;
      out += "        " + pattern + ") " + bash_value_action(*def) + " ;;\n";
    }
  }
  out += "        *) return 1 ;;\n    esac\n}\n\n";

  out += "# Completes the positional argument of the given index.\n";
  out += "_dialsmith_positional() {\n    case \"$1 $2\" in\n";
  for (const CommandDef& command : command_table()) {
    const std::vector<const ArgumentDef*> positionals = positionals_of(command);
    for (std::size_t i = 0; i < positionals.size(); ++i) {
      const bool repeats = positionals[i]->takes == Takes::Values;
      // A repeating positional ends its pattern with an unquoted *, so "set "* matches "set 1",
      // "set 2" and so on. set's file comes first as "set 0", and bash takes the first matching
      // case, so index 0 still completes files. An index with no case offers nothing.
      const std::string pattern = "\"" + std::string(command.name) + " " + (repeats ? "\"*" : std::to_string(i) + "\"");
      out += "        " + pattern + ") " + bash_value_action(*positionals[i]) + " ;;\n";
    }
  }
  out += "    esac\n}\n";
  out += kBashEngine;
  return out;
}

// --- zsh --------------------------------------------------------------------

namespace {

// Text inside the brackets of an _arguments description, itself inside
// single quotes.
std::string zsh_description(std::string_view text) {
  // Backslash-escapes the characters _arguments treats specially in a description, and turns each
  // single quote into '\'' because the whole spec is single-quoted.
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out;
}

std::string zsh_action(const ArgumentDef& def) {
  switch (def.complete) {
    case Complete::Files:
      return "_files";
    case Complete::Words:
    case Complete::Commands:
      return "(" + joined(words_of(def)) + ")";
    case Complete::Nothing:
      break;
  }
  // With a lone space as its action, _arguments takes a value but offers no candidates.
  return " ";
}

// One _arguments def per name, each excluding the others, as one line.
std::string zsh_option(const ArgumentDef& def, bool ends_everything) {
  // In a command, help gives '(- *)'{-h,--help}'[...]', which stops any other option or argument
  // being offered after it. --format gives '(-f --format)'{-f,--format}'[Output format (text,
  // json)]:FORMAT:(text json)'.
  const std::vector<std::string_view> names = def.each_name();
  std::string value;
  if (def.takes != Takes::Flag) value = ":" + std::string(def.value_word) + ":" + zsh_action(def);
  const std::string description = "[" + zsh_description(def.help) + "]";
  std::string exclusion;
  if (ends_everything) {
    exclusion = "(- *)";
  } else if (&def >= global_flags().data() && &def < global_flags().data() + global_flags().size()) {
    exclusion = "*";  // global flags may repeat, before and after the command
  } else {
    exclusion = "(" + joined(names) + ")";
  }
  if (names.size() == 1) return "'" + exclusion + std::string(names.front()) + description + value + "'";
  // zsh expands the braces into one spec per name, each sharing the same exclusion, description
  // and value.
  return "'" + exclusion + "'{" + joined(names, ",") + "}'" + description + value + "'";
}

std::string zsh_positional(const ArgumentDef& def) {
  // "*:" takes all remaining words, ":" one required word and "::" one optional word; gui's file,
  // for example, gives '::FILE:_files'.
  std::string prefix = def.takes == Takes::Values ? "*:" : def.required ? ":" : "::";
  return "'" + prefix + std::string(def.value_word) + ":" + zsh_action(def) + "'";
}

}  // namespace

// The top level's '1: :->command' and '*:: :->argument' set state. The '*::' form narrows words to
// the words after the top-level options, so words[1] is the subcommand. The argument branch then
// runs a second _arguments with that command's options and positionals.
std::string zsh_completion() {
  std::string out = "#compdef dialsmith\n# zsh completion for dialsmith " + std::string(version()) +
                    ", made from its command table at build time.\n\n";
  out += "_dialsmith() {\n  local curcontext=\"$curcontext\" state line ret=1\n  local -a commands\n  commands=(\n";
  for (const CommandDef& command : command_table()) {
    out += "    " + sh_quoted(std::string(command.name) + ":" + std::string(command.help)) + "\n";
  }
  out += "  )\n  _arguments -C \\\n";
  for (const ArgumentDef* def : options_of(nullptr)) {
    // At the top level both help and version end everything; inside a command only help does,
    // since version is not among its options.
    out += "    " + zsh_option(*def, def == &help_flag() || def == &version_flag()) + " \\\n";
  }
  out += "    '1: :->command' \\\n    '*:: :->argument' && ret=0\n";
  out += "  case $state in\n    command)\n      _describe -t commands 'dialsmith command' commands && ret=0\n      ;;\n";
  out += "    argument)\n      curcontext=\"${curcontext%:*:*}:dialsmith-$words[1]:\"\n      case $words[1] in\n";
  for (const CommandDef& command : command_table()) {
    out += "        " + std::string(command.name) + ")\n          _arguments \\\n";
    for (const ArgumentDef* def : options_of(&command)) {
      out += "            " + zsh_option(*def, def == &help_flag()) + " \\\n";
    }
    for (const ArgumentDef* def : positionals_of(command)) out += "            " + zsh_positional(*def) + " \\\n";
    out += "            && ret=0\n          ;;\n";
  }
  out += "      esac\n      ;;\n  esac\n  return ret\n}\n\n_dialsmith \"$@\"\n";
  return out;
}

// --- fish -------------------------------------------------------------------

namespace {

std::string fish_quoted(std::string_view text) {
  // Inside fish single quotes only a quote and a backslash are special, and each is escaped with a
  // backslash.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string fish_option(const ArgumentDef& def, const std::string& condition) {
  std::string out = "complete -c dialsmith";
  if (!condition.empty()) out += " -n " + condition;
  // Long names go to -l and short names to -s, each without its dashes, so "-f,--format" becomes
  // -s f -l format.
  for (const std::string_view name : def.each_name()) {
    if (name.starts_with("--")) {
      out += " -l " + std::string(name.substr(2));
    } else {
      out += " -s " + std::string(name.substr(1));
    }
  }
  // -r -F requires a value and offers files; -x requires a value and suppresses file names, and -a
  // lists the words. A flag gets none of these.
  if (def.takes != Takes::Flag) {
    switch (def.complete) {
      case Complete::Files:
        out += " -r -F";
        break;
      case Complete::Words:
      case Complete::Commands:
        out += " -x -a " + fish_quoted(joined(words_of(def)));
        break;
      case Complete::Nothing:
        out += " -x";
        break;
    }
  }
  return out + " -d " + fish_quoted(def.help) + "\n";
}

}  // namespace

std::string fish_completion() {
  std::string out = "# fish completion for dialsmith " + std::string(version()) +
                    ", made from its command table at build time.\n\n";
  // This condition holds until a command name has been typed, so subcommands and --version are
  // offered only before one.
  const std::string no_command = "'not __fish_seen_subcommand_from " + joined(command_names()) + "'";
  // Turns off file completion for the whole program, so files are offered only where -F appears
  // below.
  out += "complete -c dialsmith -f\n";
  for (const CommandDef& command : command_table()) {
    out += "complete -c dialsmith -n " + no_command + " -a " + std::string(command.name) + " -d " +
           fish_quoted(command.help) + "\n";
  }
  // help and the global flags carry no condition, so they apply before and after any command.
  out += fish_option(help_flag(), "");
  out += fish_option(version_flag(), no_command);
  for (const ArgumentDef& def : global_flags()) out += fish_option(def, "");
  for (const CommandDef& command : command_table()) {
    const std::string in_command = "'__fish_seen_subcommand_from " + std::string(command.name) + "'";
    out += "\n";
    for (const ArgumentDef& def : command.arguments) {
      if (!def.is_positional()) out += fish_option(def, in_command);
    }
    // These conditions test only which command was seen, not the position, so each positional's
    // files or words are offered for every word after the command.
    for (const ArgumentDef* def : positionals_of(command)) {
      switch (def->complete) {
        case Complete::Files:
          out += "complete -c dialsmith -n " + in_command + " -F\n";
          break;
        case Complete::Words:
        case Complete::Commands:
          out += "complete -c dialsmith -n " + in_command + " -a " + fish_quoted(joined(words_of(*def))) + "\n";
          break;
        case Complete::Nothing:
          break;
      }
    }
  }
  return out;
}

}  // namespace dialsmith::cli
