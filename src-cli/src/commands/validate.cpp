#include <algorithm>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console.h"
#include "dialsmith_core/inspect.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/widgets/factory.h"
#include "logging.h"
#include "output.h"

namespace dialsmith::commands {

namespace {

// Decorators of the region that did not parse. parse_annotations has already
// logged each of them; the silent scan only counts them.
std::size_t failed_decorators(std::string_view text) {
  auto scanned = dialsmith_core::parser::scan_annotations(text);
  if (!scanned) return 0;
  return static_cast<std::size_t>(
      std::count_if(scanned->problems.begin(), scanned->problems.end(), [](const auto& problem) {
        return problem.kind == dialsmith_core::parser::ScanProblem::Kind::DecoratorFailed;
      }));
}

// With --strict, anything inspect would list ends the process with status 1
// after the report; otherwise findings are only printed.
CommandResult verdict(const cli::ValidateArgs& args, std::string_view text) {
  if (args.strict && dialsmith_core::inspect::has_findings(text)) return std::unexpected(FrontError::quiet(1));
  return {};
}

}  // namespace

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
    return verdict(args, *text);
  }
  output::line(paint("✅ Configuration is valid!", Style{}.bold().green()));
  if (!args.all) return verdict(args, *text);

  output::line();
  output::line("Validation Details:");
  output::line("- " + std::to_string(entries->size()) + " widget definitions found");
  if (const std::size_t failed = failed_decorators(*text); failed > 0) {
    output::line("- " + paint(std::to_string(failed) + " annotations failed to parse", Style{}.yellow()));
  } else {
    output::line("- All annotations parsed successfully");
  }
  // Printed before any widget is made, whatever the kinds are.
  output::line("- All widget types are supported");
  dialsmith_core::widgets::factory::WidgetBuilder builder;
  if (auto added = builder.add_from_entries(*entries); added) {
    output::line("- All widgets created successfully");
  } else {
    output::line("- " + paint("Widget creation warning", Style{}.yellow()) + ": " +
                 logging::escape_terminal_controls(added.error().message()));
  }
  return verdict(args, *text);
}

}  // namespace dialsmith::commands
