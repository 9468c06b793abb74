// Log lines of the front end. Events of the system's own targets
// ("dialsmith", "dialsmith_core" and the modules below them) pass when their
// level is at least the level word of the global flags; each becomes one line
// on the same buffered standard output as the commands' results:
//
//   2024-05-01T09:30:12.345678Z  WARN dialsmith_core::parser: Failed to parse ...
//
// time in UTC (RFC 3339, six fractional digits), level right-aligned in five
// columns, target, ": ", message. Control and bidirectional formatting
// characters of the message are written as \u{hex} so a configuration file
// cannot reach the terminal with escape sequences. Lines are coloured unless NO_COLOR is set to a non-empty
// value.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/common.h>
#include <spdlog/sinks/sink.h>

namespace dialsmith::logging {

// "dialsmith=<word>,dialsmith_core=<word>,dialsmith::serve=<word or info>":
// the server's target logs at least at info.
std::string filter_directive(std::string_view level_word);

// Whether log lines are coloured: NO_COLOR unset or empty.
bool log_color_enabled();

// Writes every character that could drive the terminal (control characters
// and bidirectional formatting, see dialsmith_core::text::escape_for_terminal)
// as \u{hex}, lower-case without leading zeros: log lines, paths, values
// that must stay on one line.
std::string escape_controls(std::string_view text);

// The same for text from the user's file shown by the commands and in the
// error report: tabs and line feeds stay, since they send no terminal
// sequence; every other unsafe character is written as \u{hex}.
std::string escape_terminal_controls(std::string_view text);

// One formatted log line, with its line break.
std::string format_line(std::chrono::system_clock::time_point time, spdlog::level::level_enum level,
                        std::string_view target, std::string_view message, bool color);

// A sink that formats events with `format_line` and hands each line to `write`.
// It keeps its own layout: formatters and patterns set on it are ignored.
std::shared_ptr<spdlog::sinks::sink> make_line_sink(std::function<void(std::string_view)> write, bool color);

// Installs the process-wide logging: the default logger writing to standard
// output through `output::write`, and the filter for the level word.
void install(std::string_view level_word);
// The same with another destination for the lines.
void install(std::string_view level_word, std::function<void(std::string_view)> write, bool color);

}  // namespace dialsmith::logging
