// detect_widget_type names a widget's kind from the keys of its render data,
// whatever the widget's class.
#include "summary.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dialsmith::summary
