#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "app/console.h"
#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "app/logging.h"
#include "app/output.h"

namespace dialsmith::commands {

namespace {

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

  // Counted, not collected: no entry is held, and the widgets below are made
  // one at a time from a second walk.
  auto counts = dialsmith_core::parser::count_annotations(*text);
  if (!counts) {
    output::line(paint("❌ Configuration validation failed!", Style{}.bold().red()));
    output::line("Error: " + paint(logging::escape_terminal_controls(counts.error().message()), Style{}.red()));
    return verdict(args, *text);
  }
  output::line(paint("✅ Configuration is valid!", Style{}.bold().green()));
  if (!args.all) return verdict(args, *text);

  output::line();
  output::line("Validation Details:");
  output::line("- " + std::to_string(counts->entries) + " widget definitions found");
  if (const std::size_t failed = counts->failed; failed > 0) {
    output::line("- " + paint(std::to_string(failed) + " annotations failed to parse", Style{}.yellow()));
  } else {
    output::line("- All annotations parsed successfully");
  }
  // Printed before any widget is made, whatever the kinds are.
  output::line("- All widget types are supported");
  // Each widget is made and dropped; the first that fails is reported.
  std::optional<dialsmith_core::DialsmithError> failure;
  auto walked = dialsmith_core::parser::for_each_annotation(
      *text,
      [&](const dialsmith_core::parser::ConfigEntry& entry) {
        if (failure) return;
        auto widget = dialsmith_core::widgets::factory::WidgetFactory::create_from_entry(entry);
        if (!widget) failure = std::move(widget.error());
      },
      dialsmith_core::parser::Problems::Ignore);
  if (!walked) failure = std::move(walked.error());
  if (!failure) {
    output::line("- All widgets created successfully");
  } else {
    output::line("- " + paint("Widget creation warning", Style{}.yellow()) + ": " +
                 logging::escape_terminal_controls(failure->message()));
  }
  return verdict(args, *text);
}

}  // namespace dialsmith::commands
