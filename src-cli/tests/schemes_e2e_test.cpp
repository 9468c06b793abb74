// End-to-end: `schemes` lists WezTerm's built-in colour schemes, filtered by
// darkness and by a case-insensitive piece of a name or alias, as text (a
// colour strip only when colour is on) or as JSON with each scheme's credits.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "dialsmith_core/model/color_schemes.h"
#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// The 16 colours of "Tokyo Night Storm (Gogh)", whose ansi and brights rows are equal.
std::string storm_gogh_strip() {
  // The eight colours as decimal R;G;B for a 24-bit background code, matching the JSON's hex
  // values: #414868 gives 0x41=65, 0x48=72, 0x68=104.
  const char* const row[] = {"65;72;104",   "247;118;142", "158;206;106", "224;175;104",
                             "122;162;247", "187;154;247", "125;207;255", "192;202;245"};
  std::string strip;
  // Two passes because this scheme's brights row equals its ansi row, giving 16 cells in all.
  for (int pass = 0; pass < 2; ++pass) {
    // Each cell sets the background with ESC[48;2;R;G;Bm, paints two spaces and resets with
    // ESC[0m, so a cell's colour never leaks into the next cell or the alias text.
    for (const char* rgb : row) strip += std::string("\x1b[48;2;") + rgb + "m  \x1b[0m";
  }
  return strip;
}

// The usage tail that follows every argument error on standard error, after a blank line, with
// exit status 2.
const std::string kUsage =
    "Usage: dialsmith schemes [OPTIONS] [pattern]\n\nFor more information, try 'dialsmith schemes --help'.\n";

TEST(Schemes, TextListing) {
  const Case cases[] = {
      {"pattern, any case",
       {"schemes", "TOKYO NIGHT S"},
       "Tokyo Night Storm         dark\n"
       "Tokyo Night Storm (Gogh)  dark   (also: TokyoNightStorm (Gogh))\n"},
      // A piece of an alias finds the scheme by it.
      {"alias", {"schemes", "tokyonightstorm"}, "Tokyo Night Storm (Gogh)  dark   (also: TokyoNightStorm (Gogh))\n"},
      {"light only",
       {"schemes", "--light", "tokyo"},
       "Tokyo Night Day           light\n"
       "Tokyo Night Light (Gogh)  light  (also: TokyoNightLight (Gogh))\n"
       "tokyonight-day            light\n"
       "tokyonight_day            light  (also: tokyonight-day)\n"},
      // Matched by alias (TokyoNight (Gogh)) or name alike.
      {"dark only",
       {"schemes", "tokyonight", "--dark"},
       "Tokyo Night (Gogh)        dark   (also: TokyoNight (Gogh))\n"
       "Tokyo Night Storm (Gogh)  dark   (also: TokyoNightStorm (Gogh))\n"
       "tokyonight                dark\n"
       "tokyonight-storm          dark\n"
       "tokyonight_moon           dark\n"
       "tokyonight_night          dark   (also: tokyonight)\n"
       "tokyonight_storm          dark   (also: tokyonight-storm)\n"},
      {"coloured strip",
       {"schemes", "tokyo night storm (gogh)"},
       "Tokyo Night Storm (Gogh)  dark   " + storm_gogh_strip() + "  (also: TokyoNightStorm (Gogh))\n", 0, "",
       kForceColor},
      {"nothing matches", {"schemes", "no such scheme"}, "No colour schemes match 'no such scheme'\n"},
      {"nothing matches, coloured", {"schemes", "--light", "zz"}, "\x1b[33mNo colour schemes match 'zz'\x1b[0m\n", 0,
       "", kForceColor},
      // A pattern is echoed safely.
      {"control character in the pattern", {"schemes", "a\x1b[2Jb"}, "No colour schemes match 'a\\u{1b}[2Jb'\n"},
      {"dark and light", {"schemes", "--dark", "--light"}, "", 2, "error: --dark excludes --light\n\n" + kUsage},
      {"unknown option", {"schemes", "--bogus"}, "", 2,
       "error: The following argument was not expected: --bogus\n\n" + kUsage},
      {"unknown format", {"schemes", "-f", "yaml"}, "", 2,
       "error: --format: 'yaml' is not one of: text, json\n\n" + kUsage},
  };
  check_cases(cases);
}

// JSON is pretty-printed with two-space indents. A missing author is null rather than absent, and
// an empty match is the empty array.
TEST(Schemes, JsonListing) {
  const Case cases[] = {
      {"one scheme",
       {"schemes", "--format", "json", "tokyo night storm (gogh)"},
       "[\n  {\n    \"name\": \"Tokyo Night Storm (Gogh)\",\n    \"aliases\": [\n      \"TokyoNightStorm (Gogh)\"\n"
       "    ],\n    \"dark\": true,\n    \"background\": \"#24283b\",\n    \"foreground\": \"#c0caf5\",\n"
       "    \"ansi\": [\n      \"#414868\",\n      \"#f7768e\",\n      \"#9ece6a\",\n      \"#e0af68\",\n"
       "      \"#7aa2f7\",\n      \"#bb9af7\",\n      \"#7dcfff\",\n      \"#c0caf5\"\n    ],\n"
       "    \"brights\": [\n      \"#414868\",\n      \"#f7768e\",\n      \"#9ece6a\",\n      \"#e0af68\",\n"
       "      \"#7aa2f7\",\n      \"#bb9af7\",\n      \"#7dcfff\",\n      \"#c0caf5\"\n    ],\n"
       "    \"author\": null,\n    \"origin\": \"https://github.com/Gogh-Co/Gogh\"\n  }\n]\n"},
      {"nothing matches", {"schemes", "-f", "json", "no such scheme"}, "[]\n"},
      // Colour never enters JSON.
      {"coloured terminal", {"schemes", "-f", "json", "--light", "no such scheme"}, "[]\n", 0, "", kForceColor},
  };
  check_cases(cases);
}

// Without filters every scheme comes, in the catalogue's order, with the
// members and values of the model's catalogue; --dark and --light split it.
TEST(Schemes, JsonCarriesTheWholeCatalogue) {
  // The model's own catalogue is the reference. Index i of the listing is compared with index i
  // here, so the command must keep the catalogue's order and not sort.
  const nlohmann::json catalogue = nlohmann::json::parse(dialsmith_core::model::color_schemes_json());
  const RunResult all = run_dialsmith({"schemes", "-f", "json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const nlohmann::json listed = nlohmann::json::parse(all.out);
  ASSERT_EQ(listed.size(), catalogue.size());
  std::size_t dark = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const nlohmann::json& scheme = listed[i];
    // Exactly nine members, so an extra field in the listing fails even when all nine known
    // members match.
    ASSERT_EQ(scheme.size(), 9u) << scheme.dump();
    for (const char* member : {"name", "aliases", "dark", "background", "foreground", "ansi", "brights", "author",
                               "origin"}) {
      EXPECT_EQ(scheme.at(member), catalogue[i].at(member)) << member << " of " << scheme.at("name");
    }
    // Dark schemes are counted here so the --dark and --light runs below can be checked as a split
    // of the whole.
    if (scheme.at("dark").get<bool>()) ++dark;
  }
  const RunResult only_dark = run_dialsmith({"schemes", "-f", "json", "--dark"});
  const RunResult only_light = run_dialsmith({"schemes", "-f", "json", "--light"});
  const nlohmann::json dark_list = nlohmann::json::parse(only_dark.out);
  const nlohmann::json light_list = nlohmann::json::parse(only_light.out);
  // Together these two sizes make the two filtered lists partition the catalogue: none lost, none
  // in both.
  EXPECT_EQ(dark_list.size(), dark);
  EXPECT_EQ(light_list.size(), listed.size() - dark);
  for (const nlohmann::json& scheme : dark_list) EXPECT_TRUE(scheme.at("dark").get<bool>());
  for (const nlohmann::json& scheme : light_list) EXPECT_FALSE(scheme.at("dark").get<bool>());

  // Text lists the same schemes, one a line.
  const RunResult text = run_dialsmith({"schemes"});
  // Without kForceColor there is no strip, and each scheme is exactly one newline-ended line, so
  // the count of '\n' equals the scheme count.
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.out.begin(), text.out.end(), '\n')), listed.size());
}

TEST(Schemes, HelpCreditsTheData) {
  const RunResult help = run_dialsmith({"schemes", "--help"});
  EXPECT_EQ(help.status, 0);
  // Each credit is a fragment searched anywhere in --help, so rewording around it is free but each
  // phrase must survive verbatim.
  for (const char* credit : {"WezTerm's published colour scheme data", "MIT licence", "Wez", "Furlong",
                             "\"author\" and \"origin\""}) {
    EXPECT_NE(help.out.find(credit), std::string::npos) << credit << " in\n" << help.out;
  }
}

}  // namespace
}  // namespace dialsmith::testing
