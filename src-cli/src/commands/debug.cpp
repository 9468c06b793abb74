#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console.h"
#include "dialsmith_core/ast.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/widgets/factory.h"
#include "logging.h"
#include "output.h"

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

// Each section scans the text itself, so a failing decorator warns once per section.
void print_ast_section(std::string_view text) {
  output::line();
  output::line(paint("🌳 AST Structure:", Style{}.bold().green()));
  auto entries = dialsmith_core::parser::parse_annotations(text);
  if (!entries) return print_parse_error(entries.error());
  for (const auto& entry : *entries) {
    output::line("📄 Config Entry:");
    output::line("  Key: " + paint(escape_terminal_controls(entry.key), Style{}.cyan()));
    output::line("  Value: " + paint(escape_terminal_controls(entry.value), Style{}.blue()));
    output::line("  Annotation: " + dialsmith_core::ast::dump(entry.annotation));
    output::line();
  }
}

// Every entry is tried, whatever happened to the ones before it.
void print_widgets_section(std::string_view text) {
  output::line();
  output::line(paint("🔧 Widget Creation Process:", Style{}.bold().magenta()));
  auto entries = dialsmith_core::parser::parse_annotations(text);
  if (!entries) return print_parse_error(entries.error());
  dialsmith_core::widgets::factory::WidgetBuilder builder;
  for (const auto& entry : *entries) {
    auto id = builder.add_from_entry(entry);
    if (id) {
      output::line("✅ Created widget: " + paint(escape_terminal_controls(*id), Style{}.green()));
    } else {
      output::line("❌ Failed to create widget for '" + paint(escape_terminal_controls(entry.key), Style{}.red()) + "': " +
                   escape_terminal_controls(id.error().message()));
    }
  }
  output::line();
  // A repeated id replaces the earlier widget, so the count may be lower.
  output::line("Final widget count: " + std::to_string(builder.widget_ids().size()));
}

}  // namespace

// The sections come in the order tokens, ast, widgets whatever the order of
// the flags.
CommandResult handle_debug(cli::DebugArgs args) {
  output::line(paint("🐛 Debug Mode", Style{}.bold().red()));
  output::line("File: " + paint(display_path(args.file), Style{}.cyan()));
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  if (args.tokens) print_tokens_section();
  if (args.ast) print_ast_section(*text);
  if (args.widgets) print_widgets_section(*text);
  return {};
}

}  // namespace dialsmith::commands
