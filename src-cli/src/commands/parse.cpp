#include <string>

#include "commands/commands.h"
#include "console.h"
#include "dialsmith_core/parser.h"
#include "output.h"
#include "summary.h"

namespace dialsmith::commands {

CommandResult handle_parse(cli::ParseArgs args) {
  using console::paint;
  using console::Style;

  output::line(paint("📝 Parsing configuration file...", Style{}.bold().cyan()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  auto entries = dialsmith_core::parser::parse_annotations(*text);
  if (!entries) return std::unexpected(with_context("Failed to parse configuration annotations", entries.error()));

  output::line(paint("✅ Found " + std::to_string(entries->size()) + " widget definitions", Style{}.green()));

  // Formats are compared exactly: "JSON" or "xml" get the summary table too.
  if (args.format == "json") {
    dialsmith_core::parser::write_json_array(*entries, [](std::string_view piece) { output::write(piece); });
    output::line();
  } else if (args.format == "yaml") {
    output::line("YAML output not yet implemented");
  } else {
    auto printed = summary::print_widget_summary(*entries, args.layout);
    if (!printed) return std::unexpected(FrontError::from(printed.error()));
  }
  return {};
}

}  // namespace dialsmith::commands
