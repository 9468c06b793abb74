#include <string>

#include "commands/commands.h"
#include "console.h"
#include "output.h"

namespace dialsmith::commands {
namespace {

// The desktop application lives in the repository's gui/ folder; this is its
// development-mode start command.
constexpr std::string_view DESKTOP_DEV_COMMAND = "cd gui && npm run desktop:dev";
constexpr std::string_view DEV_SERVER_HOST = "localhost";

}  // namespace

CommandResult handle_gui(cli::GuiArgs args) {
  using console::paint;
  using console::Style;
  const std::string port = std::to_string(args.port);

  output::line(paint("🎨 Launching Dialsmith GUI...", Style{}.bold().magenta()));
  if (args.file) output::line("Loading configuration: " + paint(display_path(*args.file), Style{}.cyan()));
  output::line("Starting development server on port " + paint(port, Style{}.yellow()));
  const std::string address = "http://" + std::string(DEV_SERVER_HOST) + ":" + port;
  output::line(paint("🌐 ", Style{}.green()) + "Navigate to: " + paint(address, Style{}.blue().underline()));
  output::line(paint("💡 ", Style{}.yellow()) + "Use '" + std::string(DESKTOP_DEV_COMMAND) +
               "' to start the GUI application");
  return {};
}

}  // namespace dialsmith::commands
