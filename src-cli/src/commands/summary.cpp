#include "commands/summary.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/console.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "app/logging.h"
#include "app/output.h"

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
  for (std::string_view kind :
       {"slider", "select", "color_picker", "theme_selector", "toggle", "font", "color_scheme"}) {
    if (data.contains(std::string(kind))) return kind;
  }
  return "unknown";
}

namespace {

using dialsmith_core::parser::ConfigEntry;
using dialsmith_core::widgets::factory::WidgetFactory;

// Where an id's entries stand in the scan: the first one gives the id its
// row, the last one its widget (a repeated id replaces the widget in place,
// as in the widget builder).
struct IdSpan {
  std::size_t first;
  std::size_t last;
};

// Calls `on_entry(entry, index)` for each entry of a silent walk over the
// text (the count before the table has warned already).
template <typename OnEntry>
dialsmith_core::Result<void> walk_entries(std::string_view text, OnEntry&& on_entry) {
  std::size_t index = 0;
  auto walked = dialsmith_core::parser::for_each_annotation(
      text, [&](const ConfigEntry& entry) { on_entry(entry, index++); }, dialsmith_core::parser::Problems::Ignore);
  if (!walked) return dialsmith_core::fail(std::move(walked).error());
  return {};
}

void print_row(std::string_view id, const dialsmith_core::widgets::traits::Widget& widget) {
  // Ids and keys come from the file: their control characters are shown as
  // \u{hex}, as in the log lines. The value's diagnostic form escapes its own.
  const std::string shown_id = logging::escape_terminal_controls(id);
  const std::string shown_key = logging::escape_terminal_controls(widget.config().key);
  const std::string value = widget.get_value().diagnostic();
  output::line(table_row({Cell{shown_id, Style{}.blue()},
                          {detect_widget_type(widget), Style{}.yellow()},
                          {shown_key, Style{}.green()},
                          {value, Style{}.cyan()}}));
}

void print_layout_row(std::string_view id, std::string_view key) {
  output::line("  📄 Widget: " + console::paint(logging::escape_terminal_controls(id), Style{}.cyan()));
  output::line("    Config: " + console::paint(logging::escape_terminal_controls(key), Style{}.green()));
}

// A small file: its widgets are held in a builder, made once each.
dialsmith_core::Result<void> print_held(std::string_view text, bool layout) {
  dialsmith_core::widgets::factory::WidgetBuilder builder;
  std::optional<dialsmith_core::DialsmithError> failure;
  auto added = walk_entries(text, [&](const ConfigEntry& entry, std::size_t) {
    if (failure) return;
    if (auto id = builder.add_from_entry(entry); !id) failure = std::move(id).error();
  });
  if (!added) return added;
  if (failure) return dialsmith_core::fail(std::move(*failure));
  const std::vector<std::string> ids = builder.widget_ids();
  for (const std::string& id : ids) print_row(id, *builder.get_widget(id));
  if (layout) {
    output::line();
    output::line(console::paint("Generated Layout:", Style{}.bold().underline()));
    for (const std::string& id : ids) print_layout_row(id, builder.get_widget(id)->config().key);
  }
  return {};
}

// A large file: the widgets are not held. Every widget is made once to learn
// whether all can be (the table has no rows otherwise) and where each id is
// first and last, then again, one at a time, as its row is printed. Only the
// widgets of repeated ids are kept between the walks. The factory names a
// widget by generate_widget_id of its entry's key and gives it that key.
dialsmith_core::Result<void> print_streamed(std::string_view text, bool layout) {
  std::unordered_map<std::string, IdSpan> spans;
  std::optional<dialsmith_core::DialsmithError> failure;
  bool repeated = false;
  auto counted = walk_entries(text, [&](const ConfigEntry& entry, std::size_t index) {
    if (failure) return;
    auto widget = WidgetFactory::create_from_entry(entry);
    if (!widget) {
      failure = std::move(widget).error();
      return;
    }
    auto [span, added] = spans.try_emplace((*widget)->config().id, IdSpan{index, index});
    if (!added) {
      span->second.last = index;
      repeated = true;
    }
  });
  if (!counted) return counted;
  if (failure) return dialsmith_core::fail(std::move(*failure));

  // The widgets of the ids that repeat: the last entry's, shown in the first one's row.
  std::unordered_map<std::string, dialsmith_core::widgets::registry::WidgetBox> replaced;
  if (repeated) {
    auto kept = walk_entries(text, [&](const ConfigEntry& entry, std::size_t index) {
      std::string id = WidgetFactory::generate_widget_id(entry.key);
      const auto span = spans.find(id);
      if (span == spans.end() || span->second.last != index || span->second.first == index) return;
      if (auto widget = WidgetFactory::create_from_entry(entry)) replaced.emplace(std::move(id), std::move(*widget));
    });
    if (!kept) return kept;
  }

  // `on_row(id, entry, widget)` for each id in the order it first came;
  // `widget` is null where the row's own entry is the id's only one.
  auto rows = [&](auto&& on_row) {
    return walk_entries(text, [&](const ConfigEntry& entry, std::size_t index) {
      const std::string id = WidgetFactory::generate_widget_id(entry.key);
      const auto span = spans.find(id);
      if (span == spans.end() || span->second.first != index) return;
      const auto kept = replaced.find(id);
      on_row(id, entry, kept == replaced.end() ? nullptr : kept->second.get());
    });
  };
  auto printed = rows([](const std::string& id, const ConfigEntry& entry,
                         const dialsmith_core::widgets::traits::Widget* kept) {
    if (kept != nullptr) return print_row(id, *kept);
    if (auto widget = WidgetFactory::create_from_entry(entry)) print_row(id, **widget);
  });
  if (!printed) return printed;

  if (layout) {
    output::line();
    output::line(console::paint("Generated Layout:", Style{}.bold().underline()));
    auto listed = rows([](const std::string& id, const ConfigEntry& entry,
                          const dialsmith_core::widgets::traits::Widget* kept) {
      print_layout_row(id, kept != nullptr ? kept->config().key : entry.key);
    });
    if (!listed) return listed;
  }
  return {};
}

}  // namespace

dialsmith_core::Result<void> print_widget_summary(std::string_view text, std::size_t count, bool layout,
                                                  std::size_t held_limit) {
  using console::paint;
  if (count == 0) {
    output::line(paint("No widgets found in configuration", Style{}.yellow()));
    return {};
  }

  output::line();
  output::line(paint("Widget Summary:", Style{}.bold().underline()));
  const Style bold = Style{}.bold();
  output::line(table_row({Cell{"Widget ID", bold}, {"Type", bold}, {"Config Key", bold}, {"Current Value", bold}}));
  output::line(rule());
  return count <= held_limit ? print_held(text, layout) : print_streamed(text, layout);
}

}  // namespace dialsmith::summary
