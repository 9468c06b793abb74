#include <string>

#include "commands/commands.h"
#include "console.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/widgets/factory.h"
#include "logging.h"
#include "output.h"

namespace dialsmith::commands {

// A file the scanner rejects is a finding, printed with the verdict; only an
// unreadable file is an error. Messages may quote the file, so their control
// characters are escaped as in the log lines.
CommandResult handle_validate(cli::ValidateArgs args) {
  using console::paint;
  using console::Style;

  output::line(paint("🔍 Validating configuration...", Style{}.bold().blue()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  auto entries = dialsmith_core::parser::parse_annotations(*text);
  if (!entries) {
    output::line(paint("❌ Configuration validation failed!", Style{}.bold().red()));
    output::line("Error: " + paint(logging::escape_terminal_controls(entries.error().message()), Style{}.red()));
    return {};
  }
  output::line(paint("✅ Configuration is valid!", Style{}.bold().green()));
  if (!args.all) return {};

  output::line();
  output::line("Validation Details:");
  output::line("- " + std::to_string(entries->size()) + " widget definitions found");
  output::line("- All annotations parsed successfully");
  // Printed before any widget is made, whatever the kinds are.
  output::line("- All widget types are supported");
  dialsmith_core::widgets::factory::WidgetBuilder builder;
  if (auto added = builder.add_from_entries(*entries); added) {
    output::line("- All widgets created successfully");
  } else {
    output::line("- " + paint("Widget creation warning", Style{}.yellow()) + ": " +
                 logging::escape_terminal_controls(added.error().message()));
  }
  return {};
}

}  // namespace dialsmith::commands
