// The example configuration is the demo input: every decorator in it must
// give a working widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/kinds/core.h"

namespace {

// The example file is read from the DIALSMITH_EXAMPLES directory. Core widget registration is
// asserted before any entry is built.
TEST(Example, EveryDecoratorBuildsAWidget) {
  std::ifstream in(std::string(DIALSMITH_EXAMPLES) + "/wezterm.lua");
  std::stringstream stream;
  stream << in.rdbuf();
  const std::string text = stream.str();
  ASSERT_TRUE(dialsmith_core::widgets::implementations::register_core_widgets());

  auto entries = dialsmith_core::parser::parse_annotations(text);
  ASSERT_TRUE(entries) << entries.error().message();
  // Every '@' in the text counts as one decorator, less one for the header comment. Any other '@'
  // added to the file would throw this count off.
  const auto decorators = std::count(text.begin(), text.end(), '@') - 1;  // one in the header comment
  EXPECT_EQ(entries->size(), static_cast<std::size_t>(decorators));

  dialsmith_core::widgets::factory::WidgetBuilder builder;
  for (const auto& entry : *entries) {
    auto id = builder.add_from_entry(entry);
    EXPECT_TRUE(id) << entry.decorator << ": " << id.error().message();
  }
  // The ids are compared as vectors, so they must come back in exactly this order as well as with
  // these names.
  EXPECT_EQ(builder.widget_ids(),
            (std::vector<std::string>{"widget-font-size", "widget-line-height", "widget-color-scheme",
                                      "widget-colors-background", "ui-tab-bar-theme"}));
}

}  // namespace
