// The man page and the shell completions of dialsmith, made from the command
// table, so that they say what `--help` says. The build writes them with the
// generator tool (src-cli/tools/gen_docs.cpp) and installs them.
#pragma once

#include <string>

namespace dialsmith::cli {

// The manual page, in roff (man macros): name, synopsis, description, every
// command with its arguments, exit statuses, environment and files.
std::string man_page();

// Completion scripts: subcommands, each command's options, the known values
// of options such as --format, and file names where a file is expected.
std::string bash_completion();
std::string zsh_completion();
std::string fish_completion();

}  // namespace dialsmith::cli
