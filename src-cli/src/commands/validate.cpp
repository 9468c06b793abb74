#include "commands/commands.h"
#include "console.h"
#include "output.h"

namespace dialsmith::commands {

CommandResult handle_validate(cli::ValidateArgs args) {
  output::line(console::paint("🔍 Validating configuration...", console::Style{}.bold().blue()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));
  // The verdict and the details arrive with the widget builder.
  return {};
}

}  // namespace dialsmith::commands
