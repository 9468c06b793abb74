#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "app/console.h"
#include "app/logging.h"
#include "dialsmith_core/widgets/metadata.h"
#include "app/output.h"

namespace dialsmith::commands {

using console::paint;
using console::Style;
using dialsmith_core::widgets::metadata::CoreWidgets;

void print_widget_listing(
    const std::vector<std::pair<std::string, dialsmith_core::widgets::metadata::WidgetMetadata>>& catalogue) {
  output::line(paint("🛠️  Available Widget Types:", Style{}.bold().cyan()));
  for (const auto& [widget_type, record] : catalogue) {
    output::line();
    output::line(paint("📋 " + record.name, Style{}.bold().yellow()));
    output::line("   Type: " + paint(widget_type, Style{}.blue()));
    output::line("   Category: " + paint(record.category, Style{}.green()));
    output::line("   Description: " + paint(record.description, Style{}.dimmed()));
    if (!record.examples.empty()) {
      output::line("   Example: " + paint(record.examples.front().decorator, Style{}.cyan()));
    }
  }
}

CommandResult handle_widgets() {
  print_widget_listing(CoreWidgets::all());
  return {};
}

// One kind: its Markdown document, or with the format "json" its catalogue
// record. All kinds: every document, each closed by a "---" line; the format
// is then ignored. An unknown kind (names are case-sensitive) is reported on
// standard output and is no error.
CommandResult handle_docs(cli::DocsArgs args) {
  const auto catalogue = CoreWidgets::all();
  if (args.widget_type) {
    const auto found = std::ranges::find(catalogue, *args.widget_type,
                                         [](const auto& entry) -> const std::string& { return entry.first; });
    if (found == catalogue.end()) {
      output::line(paint("Widget type '" + logging::escape_controls(*args.widget_type) + "' not found", Style{}.red()));
      return {};
    }
    if (args.format == "json") {
      output::line(dialsmith_core::widgets::metadata::to_json_string(found->second));
    } else {
      output::line(found->second.generate_docs());
    }
    return {};
  }

  output::line(paint("📚 Widget Documentation", Style{}.bold().cyan()));
  for (const auto& [widget_type, record] : catalogue) {
    output::line(record.generate_docs());
    output::line("---");
    output::line();
  }
  return {};
}

}  // namespace dialsmith::commands
