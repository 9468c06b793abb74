// The widget summary, the parse command's default output: a table of the
// widgets built from the entries (id, kind, configuration key, current value)
// and, with the layout flag, a listing of the widgets.
#pragma once

#include <string_view>
#include <vector>

#include "dialsmith_core/error.h"
#include "dialsmith_core/parser.h"

namespace dialsmith::summary {

dialsmith_core::Result<void> print_widget_summary(const std::vector<dialsmith_core::parser::ConfigEntry>& entries,
                                                  bool layout);

}  // namespace dialsmith::summary
