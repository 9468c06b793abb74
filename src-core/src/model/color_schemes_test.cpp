/*
 * Tests the colour scheme model against the JSON data file found under DIALSMITH_DATA_DIR. They
 * cover table contents and order, exact lookup by name and alias, nearest-name suggestions, the
 * compact JSON catalogue and the widget catalogue. The last test installs the real catalogue into
 * the widget code for the whole process and sets it back to nullptr at its end.
 */
#include "dialsmith_core/model/color_schemes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace dialsmith_core::model {
namespace {

// EXPECT_TRUE is used here because gtest's ASSERT macros need a void function. On a missing file
// the parse that follows then throws.
nlohmann::json data_file() {
  std::ifstream in(std::string(DIALSMITH_DATA_DIR) + "/wezterm-color-schemes.json");
  EXPECT_TRUE(in) << "data file missing";
  return nlohmann::json::parse(in);
}

TEST(ColorSchemes, HoldsEverySchemeOfTheDataFileInItsOrder) {
  const auto data = data_file();
  const auto schemes = color_schemes();
  // This pins the scheme count. Regenerating the data with another count means changing this
  // number and the one in the JSON catalogue test.
  ASSERT_EQ(schemes.size(), 1001u);
  ASSERT_EQ(schemes.size(), data.size());
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    const auto& entry = data[i];
    const ColorScheme& s = schemes[i];
    ASSERT_EQ(s.name, entry.at("name").get<std::string>()) << i;
    EXPECT_EQ(s.dark, entry.at("dark").get<bool>()) << s.name;
    EXPECT_EQ(s.background, entry.at("background").get<std::string>()) << s.name;
    // value() with an empty default matches the model, which stores a colour absent from the data
    // file as an empty view; the author check treats a missing or non-string author the same way.
    EXPECT_EQ(s.selection_bg, entry.value("selection_bg", std::string())) << s.name;
    EXPECT_EQ(s.author, entry.value("author", nlohmann::json()).is_string() ? entry["author"].get<std::string>() : "")
        << s.name;
    for (std::size_t c = 0; c < 8; ++c) {
      EXPECT_EQ(s.ansi[c], entry.at("ansi")[c].get<std::string>()) << s.name;
      EXPECT_EQ(s.brights[c], entry.at("brights")[c].get<std::string>()) << s.name;
    }
    // Only the number of aliases is compared here, not the alias texts.
    EXPECT_EQ(s.aliases.size(), entry.value("aliases", nlohmann::json::array()).size()) << s.name;
  }
}

TEST(ColorSchemes, FindsNamesAndAliasesExactly) {
  struct Case {
    std::string_view name;
    std::string_view scheme;  // empty: not found
  };
  // Besides exact hits, the cases show that aliases select their listing scheme, that a name beats
  // another scheme's alias with the same spelling, and that case, a trailing blank or an empty
  // name find nothing.
  const Case cases[] = {
      {"Tokyo Night", "Tokyo Night"},
      {"Catppuccin Mocha", "Catppuccin Mocha"},
      {"nord", "nord"},
      {"Builtin Solarized Dark", "Builtin Solarized Dark"},
      {"Dracula (Official)", "Dracula (Official)"},
      // An alias selects the scheme that lists it.
      {"3024Day (Gogh)", "3024 Day"},
      {"TokyoNight (Gogh)", "Tokyo Night (Gogh)"},
      // Spelled like one scheme's alias and another's name: the name wins.
      {"3024 (dark) (terminal.sexy)", "3024 (dark) (terminal.sexy)"},
      {"Catppuccin Frapp\xC3\xA9 (Gogh)", "Catppuccin Frapp\xC3\xA9 (Gogh)"},
      // WezTerm is case-sensitive.
      {"Nord", ""},
      {"tokyo night", ""},
      {"Tokyo Night ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const ColorScheme* s = find_color_scheme(c.name);
    if (c.scheme.empty()) {
      EXPECT_EQ(s, nullptr) << c.name;
    } else {
      ASSERT_NE(s, nullptr) << c.name;
      EXPECT_EQ(s->name, c.scheme) << c.name;
    }
  }
}

// An alias spelled like another scheme's own name resolves to that scheme, because the key index
// keeps the name's entry.
TEST(ColorSchemes, EveryNameAndAliasFindsItsScheme) {
  for (const ColorScheme& s : color_schemes()) {
    ASSERT_EQ(find_color_scheme(s.name), &s) << s.name;
    for (std::string_view alias : s.aliases) {
      const ColorScheme* found = find_color_scheme(alias);
      ASSERT_NE(found, nullptr) << alias;
      // Either this scheme or one whose own name is spelled like the alias.
      EXPECT_TRUE(found == &s || found->name == alias) << alias;
    }
  }
}

// Unlike lookup, suggestions forgive case, so "Nord" leads to "nord". Called without a max, at
// most three results are expected.
TEST(ColorSchemes, SuggestsNearestNames) {
  struct Case {
    std::string_view typed;
    std::string_view first;  // empty: no suggestion
  };
  const Case cases[] = {
      {"Tokyo Nite", "Tokyo Night"},
      {"tokyo night", "Tokyo Night"},
      {"Nord", "nord"},
      {"Catppucin Mocha", "Catppuccin Mocha"},
      {"Gruvbox Dark", "GruvboxDark"},
      {"no such scheme at all, really", ""},
  };
  for (const Case& c : cases) {
    const auto got = nearest_scheme_names(c.typed);
    EXPECT_LE(got.size(), 3u) << c.typed;
    if (c.first.empty()) {
      EXPECT_TRUE(got.empty()) << c.typed << " -> " << (got.empty() ? "" : got.front());
    } else {
      ASSERT_FALSE(got.empty()) << c.typed;
      EXPECT_EQ(got.front(), c.first) << c.typed;
    }
  }
  // A max of 0 gives no suggestions at all, even for a near miss.
  EXPECT_TRUE(nearest_scheme_names("Tokyo Nite", 0).empty());
  // "tokyonight" is both a name and an alias: suggested once.
  const auto five = nearest_scheme_names("tokyo-night", 5);
  ASSERT_GE(five.size(), 2u);
  EXPECT_LE(five.size(), 5u);
  // The results are checked pairwise for duplicates, which covers a spelling that is both a name
  // and an alias.
  for (std::size_t i = 0; i < five.size(); ++i) {
    for (std::size_t j = i + 1; j < five.size(); ++j) EXPECT_NE(five[i], five[j]);
  }
}

TEST(ColorSchemes, CatalogueJsonParsesAndCarriesEveryScheme) {
  const std::string text = color_schemes_json();
  // The absence of any newline confirms the hand-written compact layout.
  EXPECT_EQ(text.find('\n'), std::string::npos);  // compact
  const auto json = nlohmann::json::parse(text);
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 1001u);
  const auto schemes = color_schemes();
  for (std::size_t i = 0; i < json.size(); ++i) {
    ASSERT_EQ(json[i].at("name").get<std::string>(), schemes[i].name);
    ASSERT_EQ(json[i].at("ansi").size(), 8u);
    ASSERT_EQ(json[i].at("brights").size(), 8u);
  }
  // The JSON array follows table order, so a scheme's index is its pointer's distance from the
  // table's start.
  const auto& tokyo = json[static_cast<std::size_t>(find_color_scheme("Tokyo Night") - schemes.data())];
  EXPECT_EQ(tokyo.at("background"), "#1a1b26");
  EXPECT_EQ(tokyo.at("author"), "folke");
  // An unset colour must appear as JSON null, not as an empty string.
  EXPECT_EQ(tokyo.at("cursor_border"), nullptr);
  EXPECT_EQ(tokyo.at("dark"), true);
  const auto& day = json[static_cast<std::size_t>(find_color_scheme("3024 Day") - schemes.data())];
  // Aliases appear in the order the table stores them.
  EXPECT_EQ(day.at("aliases"), nlohmann::json({"3024 Day (Gogh)", "3024Day (Gogh)"}));
}

}  // namespace
}  // namespace dialsmith_core::model

namespace dialsmith_core::model {
namespace {

namespace scheme_widget = widgets::implementations::color_scheme;

// The catalogue as the colour scheme widget reads it: every name and alias
// once per listing, names first, and each palette from the same scheme.
TEST(ColorSchemes, WidgetCatalogueMatchesTheTables) {
  // The listing holds every name plus every alias. A spelling shared by a name and another
  // scheme's alias is therefore listed twice, and each copy must still resolve to a palette.
  const scheme_widget::SchemeCatalogue& catalogue = widget_scheme_catalogue();
  const auto names = catalogue.names();
  std::size_t aliases = 0;
  for (const ColorScheme& s : color_schemes()) aliases += s.aliases.size();
  ASSERT_EQ(names.size(), color_schemes().size() + aliases);
  EXPECT_EQ(names.front(), color_schemes().front().name);
  for (std::string_view name : names) {
    const ColorScheme* scheme = find_color_scheme(name);
    ASSERT_NE(scheme, nullptr) << name;
    const std::optional<scheme_widget::SchemePalette> palette = catalogue.palette(name);
    ASSERT_TRUE(palette.has_value()) << name;
    EXPECT_EQ(palette->background, scheme->background) << name;
    EXPECT_EQ(palette->cursor, scheme->cursor_bg) << name;
    EXPECT_EQ(palette->selection, scheme->selection_bg) << name;
    EXPECT_EQ(palette->ansi[1], scheme->ansi[1]) << name;
    EXPECT_EQ(palette->brights[7], scheme->brights[7]) << name;
    EXPECT_EQ(palette->dark, scheme->dark) << name;
  }
  EXPECT_FALSE(catalogue.palette("tokyo night").has_value());  // exact, as WezTerm matches
}

// The widget over the real catalogue: the suggestions the model makes.
TEST(ColorSchemes, WidgetRefusesUnknownNamesWithTheNearest) {
  // The catalogue pointer is installed for the whole process; the call at the end of this test
  // sets it back to nullptr.
  scheme_widget::install_builtin_catalogue(&widget_scheme_catalogue());
  // A ColorScheme annotation with no parameters, starting from the value "Dracula".
  const ast::Annotation annotation{ast::UiType(ast::UiType::Kind::ColorScheme), {}};
  auto widget = scheme_widget::ColorSchemeWidget::from_annotation(
      "widget-color-scheme", "config.color_scheme", annotation, widgets::traits::WidgetValue::string("Dracula"));
  ASSERT_TRUE(widget.has_value());
  struct Case {
    const char* name;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"Tokyo Night", nullptr},
      {"Dracula (Official)", nullptr},
      {"Tokyo Nite", "'Tokyo Nite' is not a built-in colour scheme; did you mean 'Tokyo Night'?"},
      {"Zzzzzzqqqq", "'Zzzzzzqqqq' is not a built-in colour scheme"},
  };
  for (const Case& c : cases) {
    // validate_value holds a value for an accepted name, and otherwise an error whose detail() is
    // the message shown.
    auto checked = widget->validate_value(widgets::traits::WidgetValue::string(c.name));
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.has_value()) << c.name;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error().detail(), c.message);
    }
  }
  // Its suggestions are the model's own.
  auto refused = widget->validate_value(widgets::traits::WidgetValue::string("dracula"));
  ASSERT_FALSE(refused.has_value());
  // The expected text is rebuilt from nearest_scheme_names, so the widget is checked to use the
  // model's suggestions and not a list of its own.
  std::string expected = "'dracula' is not a built-in colour scheme; did you mean ";
  const std::vector<std::string_view> nearest = nearest_scheme_names("dracula");
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    // Joins the names with ", " and " or " before the last: three names give 'a', 'b' or 'c', and
    // one name has no joiner.
    if (i > 0) expected += i + 1 == nearest.size() ? " or " : ", ";
    expected += "'" + std::string(nearest[i]) + "'";
  }
  EXPECT_EQ(refused.error().detail(), expected + "?");
  scheme_widget::install_builtin_catalogue(nullptr);
}

}  // namespace
}  // namespace dialsmith_core::model
