/*
 * Builds the roff manual page of the command line tool from the same tables that drive parsing.
 * man_page writes the fixed header and description, then the help, version and global options,
 * then one section per command from the command table, then the fixed tail. Every piece of table
 * text passes through roff for escaping. option_heading formats an argument's names and value
 * word; describe uses it for each option entry and synopsis uses it for the positionals.
 */
#include <string>
#include <string_view>

#include "app/command_docs.h"
#include "app/command_table.h"

namespace dialsmith::cli {
namespace {

// Text for roff: backslashes and hyphens escaped, and a line that would
// start with a control character made plain.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      // In roff a backslash starts an escape, so a literal one is written as \e.
      out += "\\e";
    } else if (c == '-') {
      // \- prints a minus sign rather than a hyphen, so option names such as --format come out as
      // typed.
      out += "\\-";
    } else {
      out += c;
    }
  }
  // A line starting with "." or "'" would be read as a request; the zero-width \& in front makes
  // it text, so ".lua" becomes "\&.lua".
  if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
  return out;
}

// "-f, --format FORMAT" in bold names and an italic value word.
std::string option_heading(const ArgumentDef& def) {
  // A positional shows only its italic value word, with "..." when it takes several values, as in
  // "FILE...".
  if (def.is_positional()) return "\\fI" + roff(def.value_word) + "\\fR" + (def.takes == Takes::Values ? "..." : "");
  std::string heading;
  for (const std::string_view name : def.each_name()) {
    // Names are bold and comma-separated: "-f" and "--format" give "\fB\-f\fR, \fB\-\-format\fR".
    heading += (heading.empty() ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
  }
  // A flag takes no value; any other option gets its italic value word after the names.
  if (def.takes != Takes::Flag) heading += " \\fI" + roff(def.value_word) + "\\fR";
  return heading;
}

// One .TP entry per argument: the heading line, then the help text, the default if any, and for a
// OneOf check the allowed words, e.g. "Output format (default: text); one of: text, json".
std::string describe(const ArgumentDef& def) {
  std::string out = ".TP\n" + option_heading(def) + "\n" + roff(def.help);
  if (!def.default_value.empty()) out += " (default: " + roff(def.default_value) + ")";
  if (def.check == Check::OneOf) {
    std::string words;
    for (const std::string_view word : def.words) words += (words.empty() ? "" : ", ") + roff(word);
    out += "; one of: " + words;
  }
  return out + "\n";
}

// "dialsmith parse [OPTIONS] FILE", with optional positionals in brackets.
std::string synopsis(const CommandDef& command) {
  // Only positionals follow [OPTIONS], in table order; named options are listed under the command
  // instead.
  std::string out = "\\fBdialsmith " + roff(command.name) + "\\fR [\\fIOPTIONS\\fR]";
  for (const ArgumentDef& def : command.arguments) {
    if (!def.is_positional()) continue;
    const std::string word = option_heading(def);
    // A required positional stands bare, an optional one in brackets, as in "[\fIFILE\fR]".
    out += " " + (def.required ? word : "[" + word + "]");
  }
  return out;
}

// Already written in roff with its own \fB markup, so it is appended as is and never passed
// through roff().
constexpr std::string_view kDescription = R"(Decorator comments in a WezTerm configuration file (Lua) turn its settings
into widgets: sliders, drop-down selections, colour pickers and theme
selectors.
\fBdialsmith\fR lists and documents those widgets, checks the decorators,
describes the file as JSON, and changes tuned values from the command line
(\fBset\fR) or live in the browser (\fBserve\fR).
\fBannotate\fR adds decorators for the known settings of a plain
configuration.
.PP
The file is only ever changed by replacing the bytes of a value (or, for
\fBannotate\fR, by adding whole lines), after checking that the changed text
still compiles as Lua, and atomically: the new text is written to a temporary
file beside it, which then replaces it.
Everything else in the file stays byte for byte as it was.
)";

// Appended unescaped like kDescription; its \- escapes and requests are part of the text.
constexpr std::string_view kTail = R"(.SH EXIT STATUS
.TP
.B 0
Success, including a requested help or version text.
.TP
.B 1
The command failed; a report starting with "Error:" is written to standard
error.
\fBvalidate \-\-strict\fR also ends with 1 when it found anything.
.TP
.B 2
Usage error: an unknown command or option, a missing or invalid argument.
The message, the usage of the command and where to find help are written to
standard error.
Without any argument, the help text is written to standard error.
.SH ENVIRONMENT
.TP
.B CLICOLOR_FORCE
Set to anything but 0: colour the output even when standard output is not a
terminal.
It wins over \fBNO_COLOR\fR and \fBCLICOLOR\fR.
.TP
.B NO_COLOR
Set, whatever its value: no colour.
.TP
.B CLICOLOR
Set to 0: no colour.
Otherwise the output is coloured when standard output is a terminal.
.SH FILES
.TP
.I FILE
The WezTerm configuration file named on the command line, usually
\fI~/.wezterm.lua\fR or \fI$XDG_CONFIG_HOME/wezterm/wezterm.lua\fR.
dialsmith reads no other configuration of its own.
\fBset\fR, \fBannotate \-\-write\fR and \fBserve\fR write it through a temporary
file in the same directory.
.SH SEE ALSO
.BR wezterm (1)
)";

}  // namespace

std::string man_page() {
  std::string out;
  // The date field of .TH is left empty; the version fills the footer.
  out += ".TH DIALSMITH 1 \"\" \"dialsmith " + roff(version()) + "\" \"User Commands\"\n";
  out += ".SH NAME\ndialsmith \\- " + roff(ABOUT) + "\n";
  out += ".SH SYNOPSIS\n";
  // .br breaks the line so each invocation form stands on its own line.
  out += "\\fBdialsmith\\fR [\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n.br\n";
  out += "\\fBdialsmith help\\fR [\\fICOMMAND\\fR]\n.br\n";
  out += "\\fBdialsmith \\-\\-version\\fR\n";
  out += ".SH DESCRIPTION\n";
  out += kDescription;
  out += ".SH OPTIONS\n";
  out += "These options are accepted before and after any command; \\fB\\-h\\fR, \\fB\\-\\-help\\fR by every "
         "command too, \\fB\\-V\\fR, \\fB\\-\\-version\\fR only before the command.\n";
  // Help and version come first, as they are not part of the global flag list.
  out += describe(help_flag());
  out += describe(version_flag());
  for (const ArgumentDef& def : global_flags()) out += describe(def);
  out += ".SH COMMANDS\n";
  for (const CommandDef& command : command_table()) {
    out += ".SS \"" + roff(command.name) + "\"\n";
    // The command's help text has no final period, so one is added here.
    out += synopsis(command) + "\n.PP\n" + roff(command.help) + ".\n";
    for (const ArgumentDef& def : command.arguments) out += describe(def);
  }
  out += kTail;
  return out;
}

}  // namespace dialsmith::cli
