/*
 * Escapes terminal control characters in a diff piece by piece, cutting it at each CRLF and
 * putting that CRLF back unescaped between the escaped pieces.
 */
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "app/logging.h"

namespace dialsmith::commands {

std::string terminal_diff(std::string_view diff) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = diff.find("\r\n"); at != std::string_view::npos; at = diff.find("\r\n", start)) {
    out += logging::escape_terminal_controls(diff.substr(start, at - start));
    out += "\r\n";
    start = at + 2;
  }
  out += logging::escape_terminal_controls(diff.substr(start));
  return out;
}

}  // namespace dialsmith::commands
