#include <string>

#include "commands/commands.h"
#include "app/console.h"
#include "app/logging.h"
#include "app/output.h"

namespace dialsmith::commands {
namespace {

constexpr std::string_view DEV_SERVER_HOST = "localhost";

// A path as one shell word the user can paste: kept as it is when it holds
// only characters no shell treats specially, otherwise in double quotes with
// the characters that stay special there escaped.
std::string shell_word(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                          "/._-+,:@%=") == std::string::npos;
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

CommandResult handle_gui(cli::GuiArgs args) {
  using console::paint;
  using console::Style;
  const std::string port = std::to_string(args.port);

  output::line(paint("🎨 Launching Dialsmith GUI...", Style{}.bold().magenta()));
  // The path is the user's, but may hold anything a file name can: it is
  // shown on one line with its control characters escaped.
  if (args.file) {
    output::line("Loading configuration: " + paint(logging::escape_controls(display_path(*args.file)), Style{}.cyan()));
  }
  output::line("Starting development server on port " + paint(port, Style{}.yellow()));
  const std::string address = "http://" + std::string(DEV_SERVER_HOST) + ":" + port;
  output::line(paint("🌐 ", Style{}.green()) + "Navigate to: " + paint(address, Style{}.blue().underline()));
  // The browser tuner is the graphical front end: the hint names the command
  // that starts it for this file and port.
  const std::string file = args.file ? logging::escape_controls(shell_word(display_path(*args.file))) : "<file>";
  output::line(paint("💡 ", Style{}.yellow()) + "Use 'dialsmith serve " + file + " --port " + port +
               "' to start the GUI application");
  return {};
}

}  // namespace dialsmith::commands
