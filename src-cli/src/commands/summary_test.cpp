// detect_widget_type names a widget's kind from the keys of its render data,
// whatever the widget's class.
#include "commands/summary.h"

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "dialsmith_core/widgets/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dialsmith::summary {
namespace {

using dialsmith_core::Result;
using dialsmith_core::widgets::traits::RenderData;
using dialsmith_core::widgets::traits::Widget;
using dialsmith_core::widgets::traits::WidgetConfig;
using dialsmith_core::widgets::traits::WidgetValue;

// A widget whose render data holds the given keys and nothing else matters.
class FakeWidget final : public Widget {
 public:
  explicit FakeWidget(std::initializer_list<const char*> keys) {
    for (const char* key : keys) data_.emplace(key, nlohmann::json::object());
  }
  const WidgetConfig& config() const override { return config_; }
  const WidgetValue& get_value() const override { return config_.current_value; }
  Result<void> set_value(WidgetValue) override { return {}; }
  Result<void> validate_value(const WidgetValue&) const override { return {}; }
  bool has_changed() const override { return false; }
  Result<void> reset() override { return {}; }
  RenderData render_data() const override { return data_; }

 private:
  WidgetConfig config_;
  RenderData data_;
};

TEST(DetectWidgetType, FromRenderDataKeys) {
  struct Case {
    FakeWidget widget;
    std::string_view kind;
  };
  const Case cases[] = {
      {FakeWidget{}, "unknown"},
      {FakeWidget{"knob"}, "unknown"},
      {FakeWidget{"Slider"}, "unknown"},  // keys match exactly
      {FakeWidget{"slider"}, "slider"},
      {FakeWidget{"select"}, "select"},
      {FakeWidget{"color_picker"}, "color_picker"},
      {FakeWidget{"theme_selector"}, "theme_selector"},
      {FakeWidget{"knob", "theme_selector"}, "theme_selector"},
      // Several kind keys: the first in the order slider, select, color_picker, theme_selector.
      {FakeWidget{"theme_selector", "color_picker"}, "color_picker"},
      {FakeWidget{"theme_selector", "select", "slider"}, "slider"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_widget_type(c.widget), c.kind);
}

// The core kinds are named without building their render data; the name
// must still be the key their render data has.
void ensure_registered() {
  if (dialsmith_core::widgets::registry::GLOBAL_REGISTRY().registered_types().value().empty()) {
    ASSERT_TRUE(dialsmith_core::widgets::implementations::register_core_widgets().has_value());
  }
}

TEST(DetectWidgetType, CoreKindsMatchTheirRenderData) {
  ensure_registered();
  struct Case {
    const char* decorator;
    WidgetValue value;
    std::string_view kind;
  };
  const Case cases[] = {
      {"-- @ui:slider(min=8, max=72)", WidgetValue::number(14), "slider"},
      {"-- @ui:select(options=\"a, b\")", WidgetValue::string("a"), "select"},
      {"-- @ui:color_picker()", WidgetValue::string("#ff0000"), "color_picker"},
      {"-- @ui:theme_selector()", WidgetValue::string("dracula"), "theme_selector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decorator);
    auto annotation = dialsmith_core::parser::parse_decorator_line(c.decorator);
    ASSERT_TRUE(annotation.has_value()) << annotation.error().message();
    auto widget = dialsmith_core::widgets::registry::GLOBAL_REGISTRY().create_widget("id", "config.x", *annotation,
                                                                                     c.value);
    ASSERT_TRUE(widget.has_value()) << widget.error().message();
    EXPECT_EQ(detect_widget_type(**widget), c.kind);
    EXPECT_TRUE((*widget)->render_data().contains(std::string(c.kind)));
  }
}

// The table of a large file is printed without holding its widgets; it
// must read exactly as the one printed from held widgets, also where ids
// repeat (the first position shows the last entry's widget and key) and
// where a widget cannot be made (no rows, the same error).
TEST(PrintWidgetSummary, StreamedTableReadsAsTheHeldOne) {
  ensure_registered();
  const std::string region =
      "-- <<TUNER-START>>\n"
      "-- @ui:slider(min=0, max=10)\nconfig.a_b = 1\n"
      "-- @ui:select(options=\"x, y\") type=string\nconfig.c = \"y\"\n"
      "-- @ui:slider(min=0, max=10)\nconfig.a.b = 3\n"
      "-- @ui:slider(min=0, max=10)\nconfig.d = 4\n"
      "-- @ui:slider(min=0, max=10)\nconfig.c = 5\n";
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // nullptr: printed
  };
  const Case cases[] = {
      {"repeated ids", region + "-- <<TUNER-END>>\n", nullptr},
      {"a widget that cannot be made", region + "-- @ui:slider(min=0, max=1)\nconfig.e = wide\n-- <<TUNER-END>>\n",
       "Invalid parameter value for 'value': cannot parse 'wide' as number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto counts = dialsmith_core::parser::count_annotations(c.text);
    ASSERT_TRUE(counts.has_value());
    std::string printed[2];
    for (const std::size_t held_limit : {std::size_t{0}, kHeldWidgetLimit}) {
      testing::internal::CaptureStdout();
      auto result = print_widget_summary(c.text, counts->entries, true, held_limit);
      std::fflush(stdout);
      printed[held_limit == 0 ? 0 : 1] = testing::internal::GetCapturedStdout();
      if (c.error == nullptr) {
        EXPECT_TRUE(result.has_value()) << result.error().message();
      } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.error);
      }
    }
    EXPECT_EQ(printed[0], printed[1]);
    if (c.error == nullptr) {
      // widget-a-b: first at config.a_b, shown with config.a.b's widget.
      EXPECT_NE(printed[1].find("widget-a-b           slider          config.a.b                     Number(3.0)"),
                std::string::npos)
          << printed[1];
      EXPECT_LT(printed[1].find("widget-a-b "), printed[1].find("widget-c "));
      EXPECT_NE(printed[1].find("  📄 Widget: widget-c\n    Config: config.c\n"), std::string::npos);
    } else {
      EXPECT_EQ(printed[1].find("widget-"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dialsmith::summary
