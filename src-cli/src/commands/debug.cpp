#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "commands/commands.h"
#include "app/console.h"
#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "app/logging.h"
#include "app/output.h"

namespace dialsmith::commands {
namespace {

using console::paint;
using console::Style;
// Keys, values and messages come from the file: their control characters are
// shown as \u{hex}, as in the log lines, so a file cannot drive the terminal.
using logging::escape_terminal_controls;

void print_tokens_section() {
  output::line();
  output::line(paint("🔤 Lexer Tokens:", Style{}.bold().yellow()));
  output::line("  " + paint("Lexer token iteration not yet implemented in CLI", Style{}.dimmed()));
}

void print_parse_error(const dialsmith_core::DialsmithError& error) {
  output::line("Parse Error: " + paint(escape_terminal_controls(error.message()), Style{}.red()));
}

// Each section scans the text itself, so a failing decorator warns once per
// section. The warnings come before the section's entries: a first walk
// counts (and warns), a second one, silent, prints each entry as it is made,
// so no list of all entries is held.
template <typename OnEntry>
bool for_each_entry(std::string_view text, OnEntry&& on_entry) {
  auto counts = dialsmith_core::parser::count_annotations(text);
  if (!counts) {
    print_parse_error(counts.error());
    return false;
  }
  auto walked = dialsmith_core::parser::for_each_annotation(text, std::forward<OnEntry>(on_entry),
                                                            dialsmith_core::parser::Problems::Ignore);
  if (!walked) print_parse_error(walked.error());  // not reached: the first walk had the same markers
  return walked.has_value();
}

void print_ast_section(std::string_view text) {
  output::line();
  output::line(paint("🌳 AST Structure:", Style{}.bold().green()));
  for_each_entry(text, [](const dialsmith_core::parser::ConfigEntry& entry) {
    output::line("📄 Config Entry:");
    output::line("  Key: " + paint(escape_terminal_controls(entry.key), Style{}.cyan()));
    output::line("  Value: " + paint(escape_terminal_controls(entry.value), Style{}.blue()));
    // Written as it is made: a long dump is never held whole.
    output::write("  Annotation: ");
    dialsmith_core::ast::dump(entry.annotation, [](std::string_view piece) { output::write(piece); });
    output::line();
    output::line();
  });
}

// Every entry is tried, whatever happened to the ones before it. Widgets are
// made and dropped; only their ids are kept, for the count.
void print_widgets_section(std::string_view text) {
  output::line();
  output::line(paint("🔧 Widget Creation Process:", Style{}.bold().magenta()));
  std::unordered_set<std::string> ids;
  const bool walked = for_each_entry(text, [&](const dialsmith_core::parser::ConfigEntry& entry) {
    auto widget = dialsmith_core::widgets::factory::WidgetFactory::create_from_entry(entry);
    if (widget) {
      const std::string& id = (*widget)->config().id;
      output::line("✅ Created widget: " + paint(escape_terminal_controls(id), Style{}.green()));
      ids.insert(id);
    } else {
      output::line("❌ Failed to create widget for '" + paint(escape_terminal_controls(entry.key), Style{}.red()) + "': " +
                   escape_terminal_controls(widget.error().message()));
    }
  });
  if (!walked) return;
  output::line();
  // A repeated id replaces the earlier widget, so the count may be lower.
  output::line("Final widget count: " + std::to_string(ids.size()));
}

}  // namespace

// The sections come in the order tokens, ast, widgets whatever the order of
// the flags.
CommandResult handle_debug(cli::DebugArgs args) {
  output::line(paint("🐛 Debug Mode", Style{}.bold().red()));
  output::line("File: " + paint(logging::escape_controls(display_path(args.file)), Style{}.cyan()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  if (args.tokens) print_tokens_section();
  if (args.ast) print_ast_section(*text);
  if (args.widgets) print_widgets_section(*text);
  return {};
}

}  // namespace dialsmith::commands
