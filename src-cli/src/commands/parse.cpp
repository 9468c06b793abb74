#include <string>

#include "commands/commands.h"
#include "app/console.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "app/output.h"
#include "commands/summary.h"

namespace dialsmith::commands {

CommandResult handle_parse(cli::ParseArgs args) {
  using console::paint;
  using console::Style;

  output::line(paint("📝 Parsing configuration file...", Style{}.bold().cyan()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  auto found = [](std::size_t entries) {
    output::line(paint("✅ Found " + std::to_string(entries) + " widget definitions", Style{}.green()));
  };

  // Formats are compared exactly: "JSON" or "xml" get the summary table too.
  if (args.format == "json") {
    // The count comes before the entries: their JSON is made while counting
    // as far as a fixed budget allows, the rest by a second walk as it is
    // printed. No list of all entries is ever held.
    auto counts = dialsmith_core::parser::write_counted_json_annotations(
        *text, [&](const dialsmith_core::parser::ScanCounts& counted) { found(counted.entries); },
        [](std::string_view piece) { output::write(piece); });
    if (!counts) return std::unexpected(with_context("Failed to parse configuration annotations", counts.error()));
    output::line();
    return {};
  }

  // The count comes before the entries, so the text is walked twice: once
  // to count (and warn of failing decorators), once to print as it goes.
  auto count = dialsmith_core::parser::count_annotations(*text);
  if (!count) return std::unexpected(with_context("Failed to parse configuration annotations", count.error()));
  found(count->entries);

  if (args.format == "yaml") {
    output::line("YAML output not yet implemented");
  } else {
    auto printed = summary::print_widget_summary(*text, count->entries, args.layout);
    if (!printed) return std::unexpected(FrontError::from(printed.error()));
  }
  return {};
}

}  // namespace dialsmith::commands
