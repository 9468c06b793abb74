// Terminal-safe text. Text that comes from outside (file contents, file
// paths, command-line values) is shown through `escape_for_terminal` before it
// reaches a terminal, so a file cannot clear the screen, set the clipboard
// (OSC 52) or reorder what the reader sees.
//
// Unsafe are the C0 controls U+0000-U+001F, DEL U+007F, the C1 controls
// U+0080-U+009F and the bidirectional formatting characters U+202A-U+202E and
// U+2066-U+2069. They are written as \u{hex}: lower-case hex digits, no
// leading zeros ("\u{1b}", "\u{202e}").
#pragma once

#include <string>
#include <string_view>

namespace dialsmith_core::text {

// Whether a code point may not reach a terminal as it is.
bool is_terminal_unsafe(char32_t code_point);

enum class Layout {
  Escape,  // every unsafe character is escaped: log lines, paths, one-line values
  Keep,    // tabs and line feeds stay (they send no terminal sequence): command output of file text
};

// The text with every unsafe character written as \u{hex}. Ill-formed UTF-8
// (a path or an argument) becomes U+FFFD, so no stray byte passes either.
std::string escape_for_terminal(std::string_view text, Layout layout = Layout::Escape);

// Appends the escaped text to `out`.
void append_escaped_for_terminal(std::string& out, std::string_view text, Layout layout = Layout::Escape);

}  // namespace dialsmith_core::text
