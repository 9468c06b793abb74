#include "summary.h"

#include <array>
#include <cstddef>
#include <string>

#include "console.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/implementations/core.h"
#include "logging.h"
#include "output.h"

namespace dialsmith::summary {
namespace {

using console::Style;

struct Cell {
  std::string_view text;
  Style style;
};

// Column widths of the table: id, kind, key, current value.
constexpr std::array<std::size_t, 4> kWidths = {20, 15, 30, 20};
// The rule under the header is shorter than the header itself (88 columns).
constexpr std::size_t kRuleLength = 85;

// One row: every cell padded to its column (a longer text is kept whole and
// pushes the rest of the row right), single spaces between the cells.
std::string table_row(const std::array<Cell, 4>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += ' ';
    row += console::paint_padded(cells[i].text, cells[i].style, kWidths[i]);
  }
  return row;
}

std::string rule() {
  std::string line;
  for (std::size_t i = 0; i < kRuleLength; ++i) line += "─";
  return line;
}

}  // namespace

std::string_view detect_widget_type(const dialsmith_core::widgets::traits::Widget& widget) {
  // The core kinds (final classes) render one record keyed by their kind
  // name; building it (a theme selector's lists every theme) would cost more
  // than the rest of a small run together.
  namespace impl = dialsmith_core::widgets::implementations;
  if (dynamic_cast<const impl::slider::SliderWidget*>(&widget)) return impl::slider::SliderWidget::UI_TYPE;
  if (dynamic_cast<const impl::select::SelectWidget*>(&widget)) return impl::select::SelectWidget::UI_TYPE;
  if (dynamic_cast<const impl::color_picker::ColorPickerWidget*>(&widget)) {
    return impl::color_picker::ColorPickerWidget::UI_TYPE;
  }
  if (dynamic_cast<const impl::theme_selector::ThemeSelectorWidget*>(&widget)) {
    return impl::theme_selector::ThemeSelectorWidget::UI_TYPE;
  }
  const dialsmith_core::widgets::traits::RenderData data = widget.render_data();
  for (std::string_view kind : {"slider", "select", "color_picker", "theme_selector"}) {
    if (data.contains(std::string(kind))) return kind;
  }
  return "unknown";
}

dialsmith_core::Result<void> print_widget_summary(const std::vector<dialsmith_core::parser::ConfigEntry>& entries,
                                                  bool layout) {
  using console::paint;
  if (entries.empty()) {
    output::line(paint("No widgets found in configuration", Style{}.yellow()));
    return {};
  }

  output::line();
  output::line(paint("Widget Summary:", Style{}.bold().underline()));
  const Style bold = Style{}.bold();
  output::line(table_row({Cell{"Widget ID", bold}, {"Type", bold}, {"Config Key", bold}, {"Current Value", bold}}));
  output::line(rule());

  dialsmith_core::widgets::factory::WidgetBuilder builder;
  if (auto added = builder.add_from_entries(entries); !added) return dialsmith_core::fail(std::move(added).error());

  // Ids and keys come from the file: their control characters are shown as
  // \u{hex}, as in the log lines. The value's diagnostic form escapes its own.
  const std::vector<std::string> ids = builder.widget_ids();
  for (const std::string& id : ids) {
    const auto* widget = builder.get_widget(id);
    if (widget == nullptr) continue;  // every listed id is present
    const std::string shown_id = logging::escape_terminal_controls(id);
    const std::string shown_key = logging::escape_terminal_controls(widget->config().key);
    const std::string value = widget->get_value().diagnostic();
    output::line(table_row({Cell{shown_id, Style{}.blue()},
                            {detect_widget_type(*widget), Style{}.yellow()},
                            {shown_key, Style{}.green()},
                            {value, Style{}.cyan()}}));
  }

  if (layout) {
    output::line();
    output::line(paint("Generated Layout:", Style{}.bold().underline()));
    for (const std::string& id : ids) {
      const auto* widget = builder.get_widget(id);
      if (widget == nullptr) continue;
      output::line("  📄 Widget: " + paint(logging::escape_terminal_controls(id), Style{}.cyan()));
      output::line("    Config: " + paint(logging::escape_terminal_controls(widget->config().key), Style{}.green()));
    }
  }
  return {};
}

}  // namespace dialsmith::summary
