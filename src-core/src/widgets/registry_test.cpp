/*
 * Tests for WidgetRegistry built on small fake widget classes. One class template supplies the
 * widget interface; each subclass adds only its UI type and optional naming or value-type
 * constants. LogCapture attaches a text sink to the registry's logger so tests can check what
 * registration logs. The cases cover value-type lookup, creation and logging, rejected
 * registrations, unknown kinds, required-parameter checks, listing order, the failed state after
 * an exception under the lock, and the shared global instance.
 */
#include "dialsmith_core/widgets/registry.h"

#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>

#include "dialsmith_core/base/log.h"
#include "test_support.h"

// Small widget classes standing in for real kinds (named namespace, so the
// compiler's spelling of their names is predictable).
namespace dialsmith_core::widgets::registry::testing {

// Self is the derived fake, which supplies UI_TYPE and optionally QUALIFIED_NAME and
// DEFAULT_VALUE_TYPE. from_annotation returns Self, so each subclass gets its own factory.
template <typename Self>
class Fake : public traits::Widget {
 public:
  // Fails with InvalidParameter when the annotation has a "fail" parameter.
  static Result<Self> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                      traits::WidgetValue value) {
    // This error lets the tests check that a factory failure reaches the caller of create_widget
    // unchanged.
    if (annotation.params.contains("fail")) return fail(DialsmithError::invalid_parameter("fail", "asked to fail"));
    return Self(traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value)));
  }

  explicit Fake(traits::WidgetConfig config) : config_(std::move(config)) {}
  const traits::WidgetConfig& config() const override { return config_; }
  const traits::WidgetValue& get_value() const override { return config_.current_value; }
  // set_value stores any value, while validate_value, has_changed and reset do nothing. The tests
  // exercise the registry, not widget behaviour.
  Result<void> set_value(traits::WidgetValue value) override {
    config_.current_value = std::move(value);
    return {};
  }
  Result<void> validate_value(const traits::WidgetValue&) const override { return {}; }
  bool has_changed() const override { return false; }
  Result<void> reset() override { return {}; }
  // Render data carries only the kind's UI type and a null payload.
  traits::RenderData render_data() const override { return {{std::string(Self::UI_TYPE), nullptr}}; }

 private:
  traits::WidgetConfig config_;
};

class FakeSlider final : public Fake<FakeSlider> {
 public:
  // Has no QUALIFIED_NAME, and the registration log then shows its full namespaced class name.
  static constexpr std::string_view UI_TYPE = "slider";
  using Fake::Fake;
};

class FakeThemeSelector final : public Fake<FakeThemeSelector> {
 public:
  static constexpr std::string_view UI_TYPE = "theme_selector";
  // The log shows this name instead of the class name, as the creation test expects.
  static constexpr std::string_view QUALIFIED_NAME = "plugins::ThemeSelector";
  using Fake::Fake;
};

class FakeSwitch final : public Fake<FakeSwitch> {
 public:
  static constexpr std::string_view UI_TYPE = "switch";
  // Only this fake declares a value type, which default_value_type later returns for "switch".
  static constexpr std::string_view DEFAULT_VALUE_TYPE = "bool";
  using Fake::Fake;
};

}  // namespace dialsmith_core::widgets::registry::testing

namespace dialsmith_core::widgets::registry {
namespace {

using testing::FakeSlider;
using testing::FakeThemeSelector;

const std::string kTarget = "dialsmith_core::widgets::registry";

// Metadata with no properties; `name` is what missing-parameter messages quote, for example
// "First" or "Fake Slider".
metadata::WidgetMetadata record(std::string widget_type, std::string name = "Fake") {
  return metadata::WidgetMetadata::new_(std::move(widget_type), std::move(name), "A test kind", "Input");
}

ast::Annotation annotation(std::string_view kind, std::vector<std::pair<std::string, ast::ParamValue>> params = {}) {
  // Builds the kind from free text with UiType::from. insert_or_assign lets a repeated parameter
  // name keep its last value.
  ast::Annotation result{ast::UiType::from(kind), {}};
  for (auto& [name, value] : params) result.params.insert_or_assign(name, std::move(value));
  return result;
}

// Captures the message text of the registry's log events while alive.
class LogCapture {
 public:
  // out_ is declared before sink_, so the stream exists before the sink is built around it. The
  // filter lets info-level registry messages through, and the "%v" pattern keeps only the message
  // text.
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
    log::set_filter(log::Filter::parse("dialsmith_core=info"));
    sink_->set_pattern("%v");
    log::logger(kTarget)->sinks().push_back(sink_);
  }
  // Resetting the filter afterwards keeps later tests from running at this test's log level.
  ~LogCapture() { log::set_filter(log::Filter{}); }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// A kind's declared value type is kept with its registration; kinds without
// one, unknown kinds and an empty registry give none.
TEST(WidgetRegistryTest, DefaultValueTypeIsWhatTheKindDeclares) {
  WidgetRegistry registry = WidgetRegistry::new_();
  // Asked before any registration, the lookup gives an empty view, not an error.
  EXPECT_EQ(registry.default_value_type("switch"), "");
  ASSERT_TRUE(registry.register_<FakeSlider>(record("slider")).has_value());
  ASSERT_TRUE(registry.register_<testing::FakeSwitch>(record("switch")).has_value());
  EXPECT_EQ(registry.default_value_type("switch"), "bool");
  EXPECT_EQ(registry.default_value_type("slider"), "");
  // Lookup is case-sensitive: "Switch" does not find "switch".
  EXPECT_EQ(registry.default_value_type("Switch"), "");
}

TEST(WidgetRegistryTest, RegisteredKindCreatesWidgetsAndLogsItsClass) {
  LogCapture capture;
  WidgetRegistry registry = WidgetRegistry::new_();
  ASSERT_TRUE(registry.register_<FakeSlider>(record("slider")).has_value());
  ASSERT_TRUE(registry.register_<FakeThemeSelector>(record("theme_selector")).has_value());
  // Each line shows the kind's UI type and the logged class name, one line per successful
  // registration, in order.
  EXPECT_EQ(capture.text(),
            "Registered widget: slider -> dialsmith_core::widgets::registry::testing::FakeSlider\n"
            "Registered widget: theme_selector -> plugins::ThemeSelector\n");

  auto widget = registry.create_widget("widget-font-size", "config.font_size", annotation("slider"),
                                       traits::WidgetValue::number(14));
  // Prints the error text if creation failed, so a failure shows why.
  ASSERT_TRUE(widget.has_value()) << widget.error().message();
  EXPECT_NE(dynamic_cast<FakeSlider*>(widget->get()), nullptr);
  // id, key and value reach the widget unchanged through WidgetConfig::from_annotation.
  EXPECT_EQ((*widget)->config().id, "widget-font-size");
  EXPECT_EQ((*widget)->config().key, "config.font_size");
  EXPECT_EQ((*widget)->get_value(), traits::WidgetValue::number(14));

  // A decorator that writes theme_selector arrives as a custom kind of that text.
  auto theme = registry.create_widget("t", "config.color_scheme", annotation("theme_selector"),
                                      traits::WidgetValue::string("Dracula"));
  ASSERT_TRUE(theme.has_value());
  EXPECT_NE(dynamic_cast<FakeThemeSelector*>(theme->get()), nullptr);
}

TEST(WidgetRegistryTest, RegistrationErrorsLeaveTheRegistryAsItWas) {
  LogCapture capture;
  WidgetRegistry registry = WidgetRegistry::new_();

  // The case mismatch is rejected before anything is stored, so the registry stays empty.
  auto mismatch = registry.register_<FakeSlider>(record("Slider"));
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error(), DialsmithError::config("Widget metadata type 'Slider' doesn't match UI type 'slider'"));
  EXPECT_EQ(registry.registered_types().value(), std::vector<std::string>{});

  metadata::WidgetMetadata first = record("slider", "First");
  first.properties.push_back(metadata::WidgetProperty::boolean("p", "d"));
  // The required property marks this record, so the later creation error, which names "First",
  // shows the first record was kept.
  first.properties.back().required = true;
  ASSERT_TRUE(registry.register_<FakeSlider>(first).has_value());
  auto duplicate = registry.register_<FakeSlider>(record("slider", "Second"));
  ASSERT_FALSE(duplicate.has_value());
  // The message text carries a "Config error: " prefix before the registry's own wording.
  EXPECT_EQ(duplicate.error().message(), "Config error: Widget type 'slider' is already registered");
  EXPECT_EQ(registry.registered_types().value(), std::vector<std::string>{"slider"});

  // Only the successful registration logged, and the first record is kept.
  EXPECT_EQ(capture.text(), "Registered widget: slider -> dialsmith_core::widgets::registry::testing::FakeSlider\n");
  EXPECT_EQ(registry.create_widget("a", "k", annotation("slider"), {}).error(),
            DialsmithError::missing_parameter("p (required by First widget)"));
}

TEST(WidgetRegistryTest, KindsWithoutRegistrationAreConfigErrors) {
  WidgetRegistry registry = WidgetRegistry::new_();
  ASSERT_TRUE(registry.register_<FakeSlider>(record("slider")).has_value());
  ASSERT_TRUE(registry.register_<FakeThemeSelector>(record("theme_selector")).has_value());
  // Near misses such as a trailing space, another case, related names and the empty string all
  // fail. The extra parameters do not affect the lookup.
  const char* kinds[] = {"theme_select", "int_slider", "numerical", "text",  "color_scheme",
                         "table_path",   "select",     "Slider",    "slider ", ""};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    auto widget = registry.create_widget("id", "key", annotation(kind, {{"min", 1.0}, {"max", 2.0}}), {});
    ASSERT_FALSE(widget.has_value());
    EXPECT_EQ(widget.error(), DialsmithError::config("No widget registered for UI type: " + std::string(kind)));
  }
}

TEST(WidgetRegistryTest, RequiredParametersAreCheckedBeforeTheFactoryRuns) {
  metadata::WidgetMetadata metadata = record("slider", "Fake Slider");
  // Declaration order low, optional, high decides which missing name is reported first.
  for (const char* name : {"low", "optional", "high"}) {
    metadata::WidgetProperty property = metadata::WidgetProperty::number(name, "d", std::nullopt, std::nullopt,
                                                                         std::nullopt);
    property.required = std::string_view(name) != "optional";
    metadata.properties.push_back(property);
  }
  WidgetRegistry registry = WidgetRegistry::new_();
  ASSERT_TRUE(registry.register_<FakeSlider>(metadata).has_value());

  struct Case {
    const char* label;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    std::optional<DialsmithError> error;  // nothing: the widget is created
  };
  const Case cases[] = {
      {"none given, first reported", {{"fail", true}},
       DialsmithError::missing_parameter("low (required by Fake Slider widget)")},
      {"optional does not count", {{"optional", 1.0}, {"high", 1.0}},
       DialsmithError::missing_parameter("low (required by Fake Slider widget)")},
      {"second missing", {{"low", 1.0}}, DialsmithError::missing_parameter("high (required by Fake Slider widget)")},
      {"any variant counts as given", {{"low", ast::ParamList{}}, {"high", "text"}}, std::nullopt},
      {"factory error unchanged", {{"low", 1.0}, {"high", 2.0}, {"fail", true}},
       DialsmithError::invalid_parameter("fail", "asked to fail")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto widget = registry.create_widget("id", "key", annotation("slider", c.params), {});
    if (c.error) {
      ASSERT_FALSE(widget.has_value());
      EXPECT_EQ(widget.error(), *c.error);
    } else {
      EXPECT_TRUE(widget.has_value()) << widget.error().message();
    }
  }
}

TEST(WidgetRegistryTest, RegisteredTypesListsKindsInRegistrationOrder) {
  WidgetRegistry registry = WidgetRegistry::new_();
  EXPECT_EQ(registry.registered_types().value(), std::vector<std::string>{});
  ASSERT_TRUE(registry.register_<FakeThemeSelector>(record("theme_selector")).has_value());
  ASSERT_TRUE(registry.register_<FakeSlider>(record("slider")).has_value());
  // The output order follows registration, with theme_selector first, not alphabetical order.
  EXPECT_EQ(registry.registered_types().value(), (std::vector<std::string>{"theme_selector", "slider"}));
}

// A sink that fails on every event.
class ThrowingSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  // Throws on every event, so the info log inside insert fails while the exclusive lock is held.
  void sink_it_(const spdlog::details::log_msg&) override { throw std::runtime_error("sink failed"); }
  void flush_() override {}
};

TEST(WidgetRegistryTest, FailureWhileHeldExclusivelyMarksTheLockForGood) {
  log::set_filter(log::Filter::parse("dialsmith_core=info"));
  auto logger = log::logger(kTarget);
  logger->sinks().push_back(std::make_shared<ThrowingSink>());
  // spdlog swallows sink errors by default; rethrow so the failure escapes the registration.
  logger->set_error_handler([](const std::string&) { throw; });

  WidgetRegistry registry = WidgetRegistry::new_();
  // The exception escapes register_, and the registry is left in its failed state.
  EXPECT_THROW((void)registry.register_<FakeSlider>(record("slider")), std::runtime_error);

  // Restores the default handler before leaving the failing logger setup behind.
  logger->set_error_handler(nullptr);
  log::set_filter(log::Filter{});  // also drops the throwing sink

  const DialsmithError expected =
      DialsmithError::config("Failed to acquire registry lock: poisoned lock: another task failed inside");
  // Two rounds show that reporting the failure does not clear it. Reads and new registrations fail
  // alike.
  for (int round = 0; round < 2; ++round) {
    auto widget = registry.create_widget("id", "key", annotation("slider"), {});
    ASSERT_FALSE(widget.has_value());
    EXPECT_EQ(widget.error(), expected);
    auto types = registry.registered_types();
    ASSERT_FALSE(types.has_value());
    EXPECT_EQ(types.error(), expected);
    auto again = registry.register_<FakeThemeSelector>(record("theme_selector"));
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), expected);
  }
  // The metadata check comes before the lock.
  EXPECT_EQ(registry.register_<FakeSlider>(record("x")).error(),
            DialsmithError::config("Widget metadata type 'x' doesn't match UI type 'slider'"));

  // Other registries are unaffected.
  WidgetRegistry other = WidgetRegistry::new_();
  // failed_ belongs to one instance, so a fresh registry registers normally.
  EXPECT_TRUE(other.register_<FakeSlider>(record("slider")).has_value());
}

TEST(WidgetRegistryTest, GlobalRegistryIsOneSharedInstance) {
  WidgetRegistry& global = GLOBAL_REGISTRY();
  // Each call returns the same object, so its address is identical.
  EXPECT_EQ(&global, &GLOBAL_REGISTRY());
  ASSERT_TRUE(global.register_<FakeSlider>(record("slider")).has_value());
  // A registration made through one reference is visible through a later call.
  EXPECT_EQ(GLOBAL_REGISTRY().registered_types().value(), std::vector<std::string>{"slider"});
}

}  // namespace
}  // namespace dialsmith_core::widgets::registry
