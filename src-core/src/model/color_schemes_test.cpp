#include "dialsmith_core/model/color_schemes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace dialsmith_core::model {
namespace {

nlohmann::json data_file() {
  std::ifstream in(std::string(DIALSMITH_DATA_DIR) + "/wezterm-color-schemes.json");
  EXPECT_TRUE(in) << "data file missing";
  return nlohmann::json::parse(in);
}

TEST(ColorSchemes, HoldsEverySchemeOfTheDataFileInItsOrder) {
  const auto data = data_file();
  const auto schemes = color_schemes();
  ASSERT_EQ(schemes.size(), 1001u);
  ASSERT_EQ(schemes.size(), data.size());
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    const auto& entry = data[i];
    const ColorScheme& s = schemes[i];
    ASSERT_EQ(s.name, entry.at("name").get<std::string>()) << i;
    EXPECT_EQ(s.dark, entry.at("dark").get<bool>()) << s.name;
    EXPECT_EQ(s.background, entry.at("background").get<std::string>()) << s.name;
    EXPECT_EQ(s.selection_bg, entry.value("selection_bg", std::string())) << s.name;
    EXPECT_EQ(s.author, entry.value("author", nlohmann::json()).is_string() ? entry["author"].get<std::string>() : "")
        << s.name;
    for (std::size_t c = 0; c < 8; ++c) {
      EXPECT_EQ(s.ansi[c], entry.at("ansi")[c].get<std::string>()) << s.name;
      EXPECT_EQ(s.brights[c], entry.at("brights")[c].get<std::string>()) << s.name;
    }
    EXPECT_EQ(s.aliases.size(), entry.value("aliases", nlohmann::json::array()).size()) << s.name;
  }
}

TEST(ColorSchemes, FindsNamesAndAliasesExactly) {
  struct Case {
    std::string_view name;
    std::string_view scheme;  // empty: not found
  };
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
  EXPECT_TRUE(nearest_scheme_names("Tokyo Nite", 0).empty());
  // "tokyonight" is both a name and an alias: suggested once.
  const auto five = nearest_scheme_names("tokyo-night", 5);
  ASSERT_GE(five.size(), 2u);
  EXPECT_LE(five.size(), 5u);
  for (std::size_t i = 0; i < five.size(); ++i) {
    for (std::size_t j = i + 1; j < five.size(); ++j) EXPECT_NE(five[i], five[j]);
  }
}

TEST(ColorSchemes, CatalogueJsonParsesAndCarriesEveryScheme) {
  const std::string text = color_schemes_json();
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
  const auto& tokyo = json[static_cast<std::size_t>(find_color_scheme("Tokyo Night") - schemes.data())];
  EXPECT_EQ(tokyo.at("background"), "#1a1b26");
  EXPECT_EQ(tokyo.at("author"), "folke");
  EXPECT_EQ(tokyo.at("cursor_border"), nullptr);
  EXPECT_EQ(tokyo.at("dark"), true);
  const auto& day = json[static_cast<std::size_t>(find_color_scheme("3024 Day") - schemes.data())];
  EXPECT_EQ(day.at("aliases"), nlohmann::json({"3024 Day (Gogh)", "3024Day (Gogh)"}));
}

}  // namespace
}  // namespace dialsmith_core::model
