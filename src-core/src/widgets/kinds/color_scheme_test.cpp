/*
 * Tests the colour scheme widget against a small fixed catalogue installed for each fixture test.
 * It covers which names validation accepts, the wording of refusals and suggestions, that
 * construction checks only the value's type, the JSON render_data emits, and the order of options.
 * Table-driven cases check validate_value and set_value together, so an accepted value is stored
 * and a refused one leaves the previous value in place. A final test without the fixture covers a
 * process with no catalogue, where only user schemes are known.
 */
#include "dialsmith_core/widgets/kinds/color_scheme.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"

namespace dialsmith_core::widgets::implementations::color_scheme {
namespace {

using test_support::expect_error;
using test_support::Invalid;
using traits::WidgetValue;

// The eight ANSI and eight bright entries differ by their last character (ansi[3] is "#000003"),
// so a misordered array shows in the comparison. selection stays empty and so serialises as null.
SchemePalette palette(std::string background, bool dark) {
  SchemePalette p;
  p.dark = dark;
  p.background = std::move(background);
  p.foreground = "#ffffff";
  p.cursor = "#cccccc";  // selection left unset
  for (std::size_t i = 0; i < 8; ++i) {
    p.ansi[i] = "#00000" + std::to_string(i);
    p.brights[i] = "#11111" + std::to_string(i);
  }
  return p;
}

// A small stand-in for the model's catalogue: three names, one alias.
class FakeCatalogue final : public SchemeCatalogue {
 public:
  // Lists four names, alias included, in a fixed order that the options test expects unchanged.
  std::span<const std::string_view> names() const override { return kNames; }
  std::optional<SchemePalette> palette(std::string_view name) const override {
    if (name == "Tokyo Night") return color_scheme::palette("#1a1b26", true);
    // The alias yields the same palette as "Dracula", so is_known accepts it through palette
    // lookup.
    if (name == "Dracula" || name == "Dracula (Official)") return color_scheme::palette("#282a36", true);
    if (name == "Dracula+") return color_scheme::palette("#212121", true);
    // Any other name, including the empty string, has no palette and so is unknown.
    return std::nullopt;
  }

 private:
  static constexpr std::string_view kNames[] = {"Tokyo Night", "Dracula", "Dracula+", "Dracula (Official)"};
};

class ColorSchemeWidgetTest : public ::testing::Test {
 protected:
  // Installing per test and clearing in TearDown keeps the global pointer null outside fixture
  // tests, which the catalogue-free test asserts.
  void SetUp() override { install_builtin_catalogue(&catalogue_); }
  void TearDown() override { install_builtin_catalogue(nullptr); }
  FakeCatalogue catalogue_;
};

Result<ColorSchemeWidget> make(std::string name, bool allow_custom = false) {
  ast::Annotation annotation{ast::UiType(ast::UiType::Kind::ColorScheme), {}};
  // allow_custom is added only when true, so the default path also covers the parameter being
  // absent.
  if (allow_custom) annotation.params.insert_or_assign("allow_custom", true);
  return ColorSchemeWidget::from_annotation("widget-color-scheme", "config.color_scheme", annotation,
                                            WidgetValue::string(std::move(name)));
}

TEST_F(ColorSchemeWidgetTest, NamesAcceptedAndRefused) {
  struct Case {
    const char* name;
    WidgetValue value;
    bool allow_custom;
    std::vector<UserScheme> users;
    // Expected error text for the "value" parameter.
    const char* message;  // nullptr: accepted
  };
  const std::vector<UserScheme> mine = {{"My Theme", std::nullopt}};
  // Exact and alias names pass, and a user name passes only when users are set. Near misses and
  // case differences get suggestions. Type errors win even with custom names allowed.
  const Case cases[] = {
      {"built-in name", WidgetValue::string("Tokyo Night"), false, {}, nullptr},
      {"alias", WidgetValue::string("Dracula (Official)"), false, {}, nullptr},
      {"user name", WidgetValue::string("My Theme"), false, mine, nullptr},
      {"near miss", WidgetValue::string("Tokyo Nite"), false, {},
       "'Tokyo Nite' is not a built-in colour scheme; did you mean 'Tokyo Night'?"},
      // Case differences first, then the nearest by distance, at most three.
      {"case differs", WidgetValue::string("dracula"), false, {},
       "'dracula' is not a built-in colour scheme; did you mean 'Dracula' or 'Dracula+'?"},
      {"user names are suggested too", WidgetValue::string("my theme"), false, mine,
       "'my theme' is neither a built-in nor a user-defined colour scheme; did you mean 'My Theme'?"},
      {"nothing near", WidgetValue::string("Solarized"), false, {}, "'Solarized' is not a built-in colour scheme"},
      {"empty", WidgetValue::string(""), false, {}, "'' is not a built-in colour scheme"},
      {"custom allowed", WidgetValue::string("Anything"), true, {}, nullptr},
      {"not a string", WidgetValue::number(1), false, {}, "color scheme widget requires string value"},
      {"not a string, custom allowed", WidgetValue::boolean(true), true, {}, "color scheme widget requires string value"},
  };
  for (const Case& c : cases) {
    // Each case starts from a widget holding "Dracula", so a refused set_value must leave exactly
    // that value.
    auto widget = make("Dracula", c.allow_custom);
    ASSERT_TRUE(widget.has_value()) << c.name;
    widget->set_user_schemes(c.users);
    auto checked = widget->validate_value(c.value);
    // set_value is called even after a refusal, to show it applies the same check as
    // validate_value.
    auto set = widget->set_value(c.value);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << c.name;
      EXPECT_TRUE(set.has_value()) << c.name;
      EXPECT_EQ(widget->get_value(), c.value) << c.name;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      expect_error(checked.error(), {Invalid, "value", c.message}, c.name);
      EXPECT_FALSE(set.has_value()) << c.name;
      EXPECT_EQ(widget->get_value(), WidgetValue::string("Dracula")) << c.name;
    }
  }
}

// The file's own value is shown whatever it names; only its type matters.
TEST_F(ColorSchemeWidgetTest, ConstructionTakesAnyName) {
  // "Not A Scheme" is unknown and custom names are off, yet construction succeeds.
  EXPECT_TRUE(make("Not A Scheme").has_value());
  ast::Annotation annotation{ast::UiType(ast::UiType::Kind::ColorScheme), {}};
  auto number = ColorSchemeWidget::from_annotation("id", "config.color_scheme", annotation, WidgetValue::number(3));
  ASSERT_FALSE(number.has_value());
  // Construction blames current_value, whereas validate_value blames value for the same type
  // error.
  expect_error(number.error(), {Invalid, "current_value", "color scheme widget requires string value"});
}

TEST_F(ColorSchemeWidgetTest, RenderDataCarriesThePaletteOrNull) {
  const nlohmann::json tokyo = nlohmann::json::parse(R"({
      "ansi": ["#000000", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"],
      "background": "#1a1b26",
      "brights": ["#111110", "#111111", "#111112", "#111113", "#111114", "#111115", "#111116", "#111117"],
      "cursor": "#cccccc", "dark": true, "foreground": "#ffffff", "selection": null})");
  auto widget = make("Tokyo Night");
  ASSERT_TRUE(widget.has_value());
  nlohmann::json expected = {{"allow_custom", false}, {"current_value", "Tokyo Night"}, {"known", true},
                             {"palette", tokyo},      {"user_palettes", nlohmann::json::array()},
                             {"user_schemes", nlohmann::json::array()}};
  // Compares the whole record, so any added or renamed key fails this test.
  EXPECT_EQ(widget->render_data().at("color_scheme"), expected);

  // Unknown (a custom name): no palette.
  auto custom = make("Mine", true);
  ASSERT_TRUE(custom.has_value());
  const nlohmann::json record = custom->render_data().at("color_scheme");
  EXPECT_EQ(record.at("palette"), nullptr);
  EXPECT_EQ(record.at("known"), false);
  EXPECT_EQ(record.at("allow_custom"), true);

  // A user scheme is known, lists itself, and brings its palette when read;
  // it wins over a built-in of the same name, as in WezTerm.
  custom->set_user_schemes({{"Mine", palette("#123456", false)}, {"Tokyo Night", std::nullopt}});
  const nlohmann::json with_users = custom->render_data().at("color_scheme");
  EXPECT_EQ(with_users.at("known"), true);
  // The palette comes from the user scheme "Mine", not from any catalogue entry.
  EXPECT_EQ(with_users.at("palette").at("background"), "#123456");
  EXPECT_EQ(with_users.at("user_schemes"), nlohmann::json::parse(R"(["Mine", "Tokyo Night"])"));
  // Each listed scheme's palette, beside its name, for a gallery to draw.
  EXPECT_EQ(with_users.at("user_palettes"),
            nlohmann::json::array({palette("#123456", false).to_json(), nlohmann::json(nullptr)}));
  ASSERT_TRUE(custom->set_value(WidgetValue::string("Tokyo Night")).has_value());
  // The user "Tokyo Night" hides the built-in one. Having no palette, it renders null even though
  // the catalogue has a palette for that name.
  EXPECT_EQ(custom->render_data().at("color_scheme").at("palette"), nullptr);
}

TEST_F(ColorSchemeWidgetTest, OptionsAreBuiltInNamesThenUserNames) {
  auto widget = make("Dracula");
  ASSERT_TRUE(widget.has_value());
  widget->set_user_schemes({{"Mine", std::nullopt}});
  // Built-in names keep the catalogue's order, alias included, and user names follow.
  EXPECT_EQ(widget->options(),
            (std::vector<std::string>{"Tokyo Night", "Dracula", "Dracula+", "Dracula (Official)", "Mine"}));
}

// Without an installed catalogue only the user's names are known.
TEST(ColorSchemeWithoutCatalogueTest, OnlyUserNamesAreKnown) {
  // A plain TEST installs no catalogue, so this holds only if every fixture test has cleared the
  // pointer.
  ASSERT_EQ(builtin_catalogue(), nullptr);
  auto widget = make("Dracula");
  ASSERT_TRUE(widget.has_value());
  EXPECT_EQ(widget->render_data().at("color_scheme").at("palette"), nullptr);
  auto refused = widget->validate_value(WidgetValue::string("Dracula"));
  ASSERT_FALSE(refused.has_value());
  // With no catalogue and no user schemes there are no candidates, so no suggestion is offered and
  // the built-in-only wording is used.
  expect_error(refused.error(), {Invalid, "value", "'Dracula' is not a built-in colour scheme"});
  widget->set_user_schemes({{"Dracula", std::nullopt}});
  // A user scheme without a palette is enough to make its name valid.
  EXPECT_TRUE(widget->validate_value(WidgetValue::string("Dracula")).has_value());
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::color_scheme
