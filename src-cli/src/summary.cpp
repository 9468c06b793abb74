#include "summary.h"

namespace dialsmith::summary {

// The table arrives with the widget builder; until then the summary prints nothing.
dialsmith_core::Result<void> print_widget_summary(const std::vector<dialsmith_core::parser::ConfigEntry>& /*entries*/,
                                                  bool /*layout*/) {
  return {};
}

}  // namespace dialsmith::summary
