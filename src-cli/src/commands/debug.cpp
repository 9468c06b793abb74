#include "commands/commands.h"
#include "console.h"
#include "output.h"

namespace dialsmith::commands {

CommandResult handle_debug(cli::DebugArgs args) {
  using console::paint;
  using console::Style;

  output::line(paint("🐛 Debug Mode", Style{}.bold().red()));
  output::line("File: " + paint(display_path(args.file), Style{}.cyan()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));
  // The tokens, ast and widgets sections arrive with the widget builder.
  return {};
}

}  // namespace dialsmith::commands
