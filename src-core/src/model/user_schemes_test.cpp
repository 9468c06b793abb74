#include "user_schemes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dialsmith_core/model/check.h"

namespace dialsmith_core::model::detail {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dialsmith-schemes-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void write(const fs::path& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

UserSchemes in_text(std::string_view text) { return schemes_in_text(text, find_setting_assignments(text)); }

TEST(UserSchemes, NamesDefinedInTheText) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> dirs = {};
    bool complete = true;
  };
  const Case cases[] = {
      {"bracket keys on lines",
       "config.color_schemes = {\n  [\"One\"] = { foreground = '#fff' },\n  ['Two'] = {\n    background = 'x',\n  },\n}\n",
       {"One", "Two"}},
      {"one line, nested tables skipped",
       "config.color_schemes = { [\"A b\"] = { tab_bar = { x = {} } }, c = {}; [ [[D]] ] = {} }\n", {"A b", "c", "D"}},
      {"comments and strings holding brackets",
       "config.color_schemes = { -- } not the end\n  ['x}'] = { foreground = \"}\" }, --[[ ] ]] y = {},\n}\n",
       {"x}", "y"}},
      {"return style", "return {\n  color_schemes = {\n    ['Mine'] = {},\n  },\n}\n", {"Mine"}},
      {"by index and by name", "config.color_schemes['Ix'] = {}\nconfig.color_schemes.Dot = {}\n", {"Ix", "Dot"}},
      {"a table made elsewhere", "local s = {}\nconfig.color_schemes = s\n", {}, {}, false},
      {"a computed key", "config.color_schemes = { [name] = {} }\n", {}, {}, false},
      {"a computed index", "config.color_schemes[name] = {}\n", {}, {}, false},
      {"directories", "config.color_scheme_dirs = { '/a', \"b/c\" }\n", {}, {"/a", "b/c"}},
      {"a directory expression", "config.color_scheme_dirs = { wezterm.home_dir .. '/x' }\n", {}, {}, false},
      {"longer names are not it", "local my_color_schemes = f()\nconfig.color_schemes_x = 1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserSchemes found = in_text(c.text);
    EXPECT_EQ(found.names, c.names);
    EXPECT_EQ(found.dirs, c.dirs);
    EXPECT_EQ(found.complete, c.complete);
  }
}

TEST(UserSchemes, TomlName) {
  EXPECT_EQ(toml_scheme_name("[colors]\nforeground = '#fff'\n[metadata]\nname = \"My \\\"Theme\\\"\"\n"), "My \"Theme\"");
  EXPECT_EQ(toml_scheme_name("[metadata]\r\nauthor = 'x'\r\nname = 'Lit'\r\n"), "Lit");
  EXPECT_EQ(toml_scheme_name("name = 'not metadata'\n[colors]\nname = 'nor this'\n"), std::nullopt);
  EXPECT_EQ(toml_scheme_name(""), std::nullopt);
}

TEST(UserSchemes, SchemeFilesOfADirectory) {
  TempDir dir;
  dir.write("colors/named.toml", "[metadata]\nname = 'From Metadata'\n");
  dir.write("colors/plain.toml", "[colors]\nforeground = '#fff'\n");
  dir.write("colors/notes.txt", "[metadata]\nname = 'Not A Scheme'\n");
  dir.write("colors/sub/deeper.toml", "");
  dir.write("outside/secret.toml", "[metadata]\nname = 'Outside'\n");
  fs::create_symlink(dir.path() / "outside/secret.toml", dir.path() / "colors/escape.toml");
  fs::create_symlink(dir.path() / "colors/plain.toml", dir.path() / "colors/inside.toml");
  std::vector<std::string> names;
  add_scheme_file_names(dir.path() / "colors", names);
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"From Metadata", "inside", "plain"}));

  names.clear();
  add_scheme_file_names(dir.path() / "missing", names);
  EXPECT_TRUE(names.empty());
}

// The check reads colors/ beside the configuration and the literal
// color_scheme_dirs, relative ones from the configuration's directory.
TEST(UserSchemes, CheckKnowsTheUsersSchemes) {
  TempDir dir;
  dir.write("colors/mine.toml", "[metadata]\nname = 'Mine'\n");
  dir.write("themes/other.toml", "");
  const std::string text =
      "local config = {}\nconfig.color_scheme_dirs = { 'themes' }\nconfig.color_scheme = 'Mine'\n"
      "config.color_scheme = 'other'\nconfig.color_scheme = 'Mien'\nreturn config\n";
  const std::vector<Finding> found = check_config(text, {.config_dir = dir.path()});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 5u);
  EXPECT_EQ(found[0].rule, "unknown_scheme");
  EXPECT_NE(found[0].message.find("did you mean 'Mine'"), std::string::npos) << found[0].message;
  // Without a directory nothing is read.
  EXPECT_EQ(check_config(text, {}).size(), 3u);
}

}  // namespace
}  // namespace dialsmith_core::model::detail
