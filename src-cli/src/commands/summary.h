// The widget summary, the parse command's default output: a table of the
// widgets built from the entries (id, kind, configuration key, current value)
// and, with the layout flag, a listing of the widgets.
#pragma once

#include <cstddef>
#include <string_view>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith::summary {

// Builds one widget per entry of the configuration text (whose scan gave
// `count` entries and has warned of its failing decorators) and prints the
// table (and the layout listing when `layout` is set), rows in the widget
// builder's order: one per id, where the id first came, showing the widget
// of its last entry. With no entries only "No widgets found in
// configuration" is printed. A widget that cannot be created ends the table
// after its header and rule with the core error.
//
// Up to `held_limit` entries the widgets are held while the table is printed;
// beyond it they are made again row by row, so memory stays that of the text
// (the output is the same either way).
inline constexpr std::size_t kHeldWidgetLimit = 4096;
dialsmith_core::Result<void> print_widget_summary(std::string_view text, std::size_t count, bool layout,
                                                  std::size_t held_limit = kHeldWidgetLimit);

// The kind label of a widget from its render data: the first of "slider",
// "select", "color_picker", "theme_selector" present as a key, otherwise
// "unknown".
std::string_view detect_widget_type(const dialsmith_core::widgets::traits::Widget& widget);

}  // namespace dialsmith::summary
