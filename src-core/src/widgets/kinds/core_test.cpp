/*
 * Tests register_core_widgets against the process-wide registry. It checks the order and log
 * events of a first registration, the refusal of a second, that the log filter governs the count
 * event, and that each kind is then reachable through the registry and the factory. Because the
 * registry is global, the first test relies on running first in its process, and the others call
 * ensure_registered so they also pass when run alone. The filter test runs in a child process to
 * see an empty registry, and LogCapture gathers both logging targets into one string for exact
 * comparison.
 */
#include "dialsmith_core/widgets/kinds/core.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "dialsmith_core/base/log.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/widgets/factory.h"

namespace dialsmith_core::widgets::implementations {
namespace {

using registry::GLOBAL_REGISTRY;

// Captures the message text of the registration events (both targets).
class LogCapture {
 public:
  // Replaces the sinks of both targets' loggers with one sink writing into out_. The "%v" pattern
  // keeps only message text, one event per line.
  explicit LogCapture(std::string_view filter) : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
    log::set_filter(log::Filter::parse(filter));
    sink_->set_pattern("%v");
    for (const char* target : {"dialsmith_core::widgets::registry", "dialsmith_core::widgets::implementations"}) {
      log::logger(target)->sinks() = {sink_};
    }
  }
  ~LogCapture() { log::set_filter(log::Filter{}); }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// For tests that may run alone (ctest runs each test in its own process).
void ensure_registered() {
  // Registers only into an empty registry; a registry already holding any type is left as it is.
  if (GLOBAL_REGISTRY().registered_types().value().empty()) {
    // ASSERT_TRUE returns from this helper only, not from the calling test.
    ASSERT_TRUE(register_core_widgets().has_value());
  }
}

// Exactly the registry target's per-kind events, in registration order, each naming the kind and
// its implementing type.
const char* const kRegistrationEvents =
    "Registered widget: slider -> dialsmith_core::widgets::implementations::slider::SliderWidget\n"
    "Registered widget: select -> dialsmith_core::widgets::implementations::select::SelectWidget\n"
    "Registered widget: color_picker -> dialsmith_core::widgets::implementations::color_picker::ColorPickerWidget\n"
    "Registered widget: theme_selector -> "
    "dialsmith_core::widgets::implementations::theme_selector::ThemeSelectorWidget\n"
    "Registered widget: toggle -> dialsmith_core::widgets::implementations::toggle::ToggleWidget\n"
    "Registered widget: font -> dialsmith_core::widgets::implementations::font::FontWidget\n"
    "Registered widget: color_scheme -> "
    "dialsmith_core::widgets::implementations::color_scheme::ColorSchemeWidget\n";

// Runs first in this process (declaration order), before GLOBAL_REGISTRY is filled.
TEST(RegisterCoreWidgetsTest, RegistersTheKindsInOrderAndCountsThem) {
  LogCapture capture("dialsmith_core=info");
  ASSERT_TRUE(register_core_widgets().has_value());
  // With info enabled for both targets, the per-kind events are followed by the count event, which
  // reads 7 here because the registry started empty.
  EXPECT_EQ(capture.text(), std::string(kRegistrationEvents) + "Registered 7 core widgets\n");
  EXPECT_EQ(GLOBAL_REGISTRY().registered_types().value(),
            (std::vector<std::string>{"slider", "select", "color_picker", "theme_selector", "toggle", "font",
                                      "color_scheme"}));
}

TEST(RegisterCoreWidgetsTest, SecondCallFailsAtSliderAndChangesNothing) {
  ensure_registered();
  LogCapture capture("dialsmith_core=info");
  auto again = register_core_widgets();
  ASSERT_FALSE(again.has_value());
  // The first kind already present stops the chain, so the error names slider.
  EXPECT_EQ(again.error().message(), "Config error: Widget type 'slider' is already registered");
  // Nothing is logged: the refusal returns before the count event, and the registry records no
  // event for it.
  EXPECT_EQ(capture.text(), "");
  // The refused call leaves the seven earlier registrations in place.
  EXPECT_EQ(GLOBAL_REGISTRY().registered_types().value().size(), 7u);
}

// In a fresh process: with INFO filtered out for the implementations target
// only the per-kind events appear, and the count event is not recorded.
TEST(RegisterCoreWidgetsDeathTest, CountEventFollowsTheImplementationsFilter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style re-runs the test binary for the child, so its registry starts empty. The
  // later, more specific filter directive raises the implementations target to warn while the
  // registry target stays at info. _Exit ends the child without running destructors or atexit
  // handlers, and the parent checks the exit code and the "as expected" line on stderr.
  EXPECT_EXIT(
      {
        LogCapture capture("dialsmith_core=info,dialsmith_core::widgets::implementations=warn");
        bool ok = register_core_widgets().has_value() && capture.text() == kRegistrationEvents;
        std::cerr << (ok ? "as expected" : "got: " + capture.text()) << std::endl;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "as expected");
}

TEST(RegisterCoreWidgetsTest, CoreKindsAreCreatedThroughTheRegistry) {
  ensure_registered();
  struct Case {
    const char* decorator;
    traits::WidgetValue value;
    const char* error;  // when `kind` is nullptr
    const char* kind;   // created, and its render data is keyed by it
  };
  // theme_select and int_slider are not registered names, and the first is not matched to the
  // similar theme_selector.
  const Case cases[] = {
      {"-- @ui:slider(min=8, max=72)", traits::WidgetValue::number(14), nullptr, "slider"},
      {"-- @ui:select(options=\"a, b\")", traits::WidgetValue::string("a"), nullptr, "select"},
      {"-- @ui:color_picker()", traits::WidgetValue::string("#ff0000"), nullptr, "color_picker"},
      {"-- @ui:theme_selector()", traits::WidgetValue::string("dracula"), nullptr, "theme_selector"},
      {"-- @ui:toggle", traits::WidgetValue::boolean(true), nullptr, "toggle"},
      {"-- @ui:font", traits::WidgetValue::string("Fira Code"), nullptr, "font"},
      {"-- @ui:color_scheme", traits::WidgetValue::string("Dracula"), nullptr, "color_scheme"},
      {"-- @ui:theme_select(options=\"a\")", traits::WidgetValue::string("a"),
       "Config error: No widget registered for UI type: theme_select", nullptr},
      {"-- @ui:int_slider(min=1, max=2)", traits::WidgetValue::number(1),
       "Config error: No widget registered for UI type: int_slider", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decorator);
    auto annotation = parser::parse_decorator_line(c.decorator);
    ASSERT_TRUE(annotation.has_value()) << annotation.error().message();
    // The same id and key serve every case; only the annotation and value differ.
    auto widget = GLOBAL_REGISTRY().create_widget("id", "config.x", *annotation, c.value);
    if (c.kind != nullptr) {
      ASSERT_TRUE(widget.has_value()) << widget.error().message();
      // A created widget's render data is keyed by its kind's name.
      EXPECT_TRUE((*widget)->render_data().contains(c.kind));
    } else {
      ASSERT_FALSE(widget.has_value());
      EXPECT_EQ(widget.error().message(), c.error);
    }
  }
}

// Without `type=` a kind reads the value type it declares; the described
// kinds declare none and keep reading numbers.
TEST(RegisterCoreWidgetsTest, KindsDeclareTheValueTypeTheyRead) {
  ensure_registered();
  struct Case {
    const char* decorator;
    const char* value_text;
    const char* type;
    // parse_config_value must fail for this text under the declared type.
    std::optional<traits::WidgetValue> value;  // nullopt: the text does not convert
  };
  // A trailing comma and line comment after "true" still convert, and the number 1 is not a bool.
  // type=string overrides the toggle's own type. select and theme_selector declare no type, so
  // quoted text fails to convert to the default float, and knob, outside the core seven, also
  // reads float.
  const Case cases[] = {
      {"-- @ui:toggle", "false", "bool", traits::WidgetValue::boolean(false)},
      {"-- @ui:toggle", "true, -- on", "bool", traits::WidgetValue::boolean(true)},
      {"-- @ui:toggle", "1", "bool", std::nullopt},
      {"-- @ui:toggle type=string", "false", "string", traits::WidgetValue::string("false")},
      {"-- @ui:font", "'Fira Code'", "string", traits::WidgetValue::string("Fira Code")},
      {"-- @ui:color_scheme", "\"Dracula\"", "string", traits::WidgetValue::string("Dracula")},
      {"-- @ui:slider(min=1, max=2)", "1.5", "float", traits::WidgetValue::number(1.5)},
      {"-- @ui:select(options=\"a\")", "\"a\"", "float", std::nullopt},
      {"-- @ui:theme_selector()", "\"dracula\"", "float", std::nullopt},
      {"-- @ui:knob", "1", "float", traits::WidgetValue::number(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.decorator) + " / " + c.value_text);
    auto annotation = parser::parse_decorator_line(c.decorator);
    ASSERT_TRUE(annotation.has_value()) << annotation.error().message();
    EXPECT_EQ(factory::WidgetFactory::value_type(*annotation), c.type);
    auto value = factory::WidgetFactory::parse_config_value(c.value_text, *annotation);
    EXPECT_EQ(value.has_value(), c.value.has_value());
    if (value && c.value) {
      EXPECT_EQ(*value, *c.value) << value->diagnostic();
    }
  }
}

TEST(RegisterCoreWidgetsTest, RequiredParametersNameTheKind) {
  ensure_registered();
  // Decorators the parser would reject; built directly to reach the registry's own check.
  struct Case {
    ast::UiType ui_type;
    const char* given;
    const char* message;
  };
  const Case cases[] = {
      {ast::UiType(ast::UiType::Kind::Select), nullptr,
       "Missing required parameter: options (required by Select Dropdown widget)"},
      {ast::UiType(ast::UiType::Kind::Slider), "max", "Missing required parameter: min (required by Slider widget)"},
      {ast::UiType(ast::UiType::Kind::Slider), "min", "Missing required parameter: max (required by Slider widget)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ast::Annotation annotation{c.ui_type, {}};
    // The given bound is set to 1.0, so only the other bound is missing.
    if (c.given != nullptr) annotation.params.insert_or_assign(c.given, 1.0);
    auto widget = GLOBAL_REGISTRY().create_widget("id", "config.x", annotation, traits::WidgetValue::number(1));
    ASSERT_FALSE(widget.has_value());
    EXPECT_EQ(widget.error().message(), c.message);
  }
  // An empty list counts as given: the select's own construction then decides.
  ast::Annotation empty_options{ast::UiType(ast::UiType::Kind::Select), {}};
  empty_options.params.insert_or_assign("options", ast::ParamList{});
  auto widget = GLOBAL_REGISTRY().create_widget("id", "config.x", empty_options, traits::WidgetValue::string("a"));
  // Only a failure is checked, and only that it does not come from the registry's
  // missing-parameter check; success also passes.
  if (!widget) {
    EXPECT_EQ(widget.error().message().find("(required by"), std::string::npos) << widget.error().message();
  }
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations
