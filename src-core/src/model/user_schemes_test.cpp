/*
 * Tests for reading user colour schemes, covering four things: the names, directories and
 * completeness found in configuration text; the name and palette of a TOML scheme file; the scheme
 * files of a directory on disk; and the conversion of colour texts by `palette_color`. `TempDir`
 * lays out real directories so that `add_scheme_file_names`, `user_schemes` and `check_config`
 * read actual files. `in_text` pairs `schemes_in_text` with the assignments
 * `find_setting_assignments` finds. The last tests check the order in which `user_schemes` joins
 * text schemes and file schemes, and that `check_config` uses them to flag unknown names.
 */
#include "user_schemes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "dialsmith_core/model/check.h"

namespace dialsmith_core::model::detail {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory under the system temporary directory and deletes it with everything in it
// on destruction, so every test that uses it starts with an empty tree.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dialsmith-schemes-XXXXXX").string();
    // `mkdtemp` rewrites the trailing XXXXXX of the buffer in place, so `pattern` must be a
    // mutable string and is read back as the created path; a failure is recorded but the test goes
    // on.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload of `remove_all` keeps the destructor from throwing when removal
    // fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void write(const fs::path& name, const std::string& text) const {
    // Creating the parent directories first lets names such as "colors/sub/deeper.toml" be written
    // in one call.
    fs::create_directories((path_ / name).parent_path());
    // Binary mode keeps "\r\n" as written, and the temporary stream closes at the end of this
    // statement, so the file is complete before any read.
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
    // The defaults (no directories, complete) let most cases give only their expected names.
    std::vector<std::string> dirs = {};
    bool complete = true;
  };
  // When `complete` is false the expected names are empty: a table assigned from a variable, a
  // computed key or index, or a directory built by concatenation. The last case checks that
  // identifiers merely containing "color_schemes" are not taken as the setting.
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
  // Only `name` under [metadata] counts, with TOML escapes undone in basic strings; CRLF line ends
  // and literal strings are accepted, and an empty file gives no name.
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
  // One link points outside colors/ and is expected to be skipped; the next resolves inside and is
  // expected to count under its own file name.
  fs::create_symlink(dir.path() / "outside/secret.toml", dir.path() / "colors/escape.toml");
  fs::create_symlink(dir.path() / "colors/plain.toml", dir.path() / "colors/inside.toml");
  std::vector<std::string> names;
  add_scheme_file_names(dir.path() / "colors", names);
  // Directory iteration order is unspecified, so the names are sorted before comparison; notes.txt
  // (wrong extension) and sub/deeper.toml (not directly in the directory) are expected to be
  // absent.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"From Metadata", "inside", "plain"}));

  names.clear();
  // A missing directory adds nothing and raises no error.
  add_scheme_file_names(dir.path() / "missing", names);
  EXPECT_TRUE(names.empty());
}

// Shorthand for expected palettes: the colours given, the rest unset.
struct Colors {
  // Positional order is background, foreground, cursor, selection, so Colors{"#101010", "#C0C0C0"}
  // sets only the first two.
  std::string background = {}, foreground = {}, cursor = {}, selection = {};
  std::array<std::string, 8> ansi = {}, brights = {};
  // Expectations set false only for light backgrounds (#fafafa, #ffffff, #fdf6e3); "#0080ff" and
  // the unset cases stay true.
  bool dark = true;
  SchemePalette palette() const {
    return SchemePalette{.dark = dark, .background = background, .foreground = foreground, .cursor = cursor,
                         .selection = selection, .ansi = ansi, .brights = brights};
  }
};

const std::array<std::string, 8> kAnsi = {"#000000", "#cd0000", "#00cd00", "#cdcd00",
                                          "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5"};
const std::array<std::string, 8> kBrights = {"#7f7f7f", "#ff0000", "#00ff00", "#ffff00",
                                             "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"};
// The same colours as `kAnsi` and `kBrights` written as Lua tables, one with single quotes and one
// with double quotes, so that both quote kinds are read.
const std::string kAnsiLua =
    "{ '#000000', '#cd0000', '#00cd00', '#cdcd00', '#0000ee', '#cd00cd', '#00cdcd', '#e5e5e5' }";
const std::string kBrightsLua =
    "{ \"#7f7f7f\", \"#ff0000\", \"#00ff00\", \"#ffff00\", \"#5c5cff\", \"#ff00ff\", \"#00ffff\", \"#ffffff\" }";

TEST(UserSchemes, PalettesDefinedInTheText) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::optional<Colors>> palettes;
  };
  // In "partly readable", the variable `bg`, the concatenation and 'Red' are left out while '#abc'
  // becomes "#a0b0c0". The unreadable second ansi entry keeps its slot as "". A computed key drops
  // the scheme's name, while `Made` and `Sum` keep theirs with no palette. A list with an explicit
  // `[1] =` key is dropped whole. A read of config.color_schemes['Read'] also names a scheme. An
  // unclosed table keeps its name but has no palette.
  const Case cases[] = {
      {"every key",
       "config.color_schemes = {\n  ['All'] = {\n    background = '#101010', foreground = \"#C0C0C0\",\n"
       "    cursor_bg = '#ffcc00', cursor_fg = '#000000', cursor_border = '#ffcc00',\n"
       "    selection_bg = [[#334455]], selection_fg = '#ffffff',\n    ansi = " + kAnsiLua + ",\n    brights = " +
           kBrightsLua + ", -- trailing\n  },\n}\n",
       {"All"},
       {Colors{"#101010", "#C0C0C0", "#ffcc00", "#334455", kAnsi, kBrights}}},
      {"partly readable: expressions and unknown texts left out",
       "config.color_schemes = { P = { background = bg, foreground = '#eee' .. '', cursor_bg = 'Red',\n"
       "  selection_bg = '#abc', ansi = { '#000000', x, '#00cd00', '#cdcd00', '#0000ee', '#cd00cd', '#00cdcd', "
       "'#e5e5e5' } } }\n",
       {"P"},
       {Colors{"", "", "", "#a0b0c0",
               {"#000000", "", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5"}}}},
      {"computed key and computed values",
       "config.color_schemes = { [name] = { background = '#111111' }, Made = make(), Sum = base .. {} }\n",
       {"Made", "Sum"},
       {std::nullopt, std::nullopt}},
      {"lists of another length, or keyed, are left out",
       "config.color_schemes = { L = { foreground = '#ffffff', ansi = { '#000000', '#111111' },\n"
       "  brights = { [1] = '#000000', '#111111', '#222222', '#333333', '#444444', '#555555', '#666666', "
       "'#777777' } } }\n",
       {"L"},
       {Colors{"", "#ffffff"}}},
      {"nothing readable, or an empty table",
       "config.color_schemes = { E = {}, N = { background = 'not a colour', tab_bar = { background = '#000000' } } }\n",
       {"E", "N"},
       {std::nullopt, std::nullopt}},
      {"by index and by name",
       "config.color_schemes['Ix'] = { background = '#fafafa' }\nconfig.color_schemes.Dot = { background = "
       "'rgb:0/80/ffff' }\nlocal x = config.color_schemes['Read']\n",
       {"Ix", "Dot", "Read"},
       {Colors{.background = "#fafafa", .dark = false}, Colors{.background = "#0080ff"},
        std::nullopt}},
      {"return style",
       "return {\n  color_schemes = {\n    Mine = { foreground = '#123', background = '#000000000' },\n  },\n}\n",
       {"Mine"},
       {Colors{"#000000", "#102030"}}},
      {"a table that never closes",
       "config.color_schemes = { Open = { background = '#101010', \n", {"Open"}, {std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserSchemes found = in_text(c.text);
    EXPECT_EQ(found.names, c.names);
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of `found.palettes`.
    ASSERT_EQ(found.palettes.size(), c.palettes.size());
    for (std::size_t i = 0; i < c.palettes.size(); ++i) {
      SCOPED_TRACE(c.names[i]);
      // Each expected `Colors` is turned into a `SchemePalette` so a whole palette, including
      // `dark`, is compared at once.
      EXPECT_EQ(found.palettes[i], c.palettes[i] ? std::optional(c.palettes[i]->palette()) : std::nullopt);
    }
  }
}

TEST(UserSchemes, TomlPalette) {
  struct Case {
    std::string name;
    std::string toml;
    std::optional<Colors> palette;
  };
  // Keys ignored by the palette (cursor_fg, cursor_border, selection_fg, [colors.indexed],
  // [colors.tab_bar], inline tables, multi-line strings) must not disturb the keys read. A
  // nine-entry list is dropped while the other keys stay. Any unterminated string, array or
  // header, a bare key, or two values on a line loses the whole palette.
  const Case cases[] = {
      {"every key, arrays over lines, comments",
       "# a scheme\n[colors]\nforeground = \"#C0C0C0\"\nbackground = '#101010' # dark\ncursor_bg = \"#ffcc00\"\n"
       "cursor_fg = '#000000'\ncursor_border = '#ffcc00'\nselection_bg = \"#334455\"\nselection_fg = '#ffffff'\n"
       "ansi = [\n  '#000000', '#cd0000', '#00cd00', '#cdcd00', # first half\n"
       "  '#0000ee', '#cd00cd', '#00cdcd', '#e5e5e5',\n]\n"
       "brights = [\"#7f7f7f\",\"#ff0000\",\"#00ff00\",\"#ffff00\",\"#5c5cff\",\"#ff00ff\",\"#00ffff\",\"#ffffff\"]\n"
       "\n[colors.indexed]\n16 = '#ff0000'\n\n[metadata]\nname = 'Full'\naliases = ['F', 'Fu']\n",
       Colors{"#101010", "#C0C0C0", "#ffcc00", "#334455", kAnsi, kBrights}},
      {"other tables and other value kinds are passed over",
       "[metadata]\nname = \"x\"\nversion = 2\n[colors]\r\nforeground = 'red'\r\nbackground = \"#fdf6e3\"\r\n"
       "scrollbar_thumb = { a = '}' }\r\nvisual_bell = \"\"\"\n#000000\"\"\"\r\n[colors.tab_bar]\r\nbackground = "
       "'#000000'\r\n",
       Colors{.background = "#fdf6e3", .dark = false}},
      {"arrays of another length are left out",
       "[colors]\nbackground = '#000000'\nansi = ['#000000', '#111111']\n"
       "brights = ['#7f7f7f', '#ff0000', '#00ff00', '#ffff00', '#5c5cff', '#ff00ff', '#00ffff', '#ffffff', "
       "'#000000']\n",
       Colors{"#000000"}},
      {"an array with a non-string keeps its place",
       "[colors]\nansi = ['#000000', 1, '#00cd00', '#cdcd00', '#0000ee', '#cd00cd', '#00cdcd', '#e5e5e5']\n",
       Colors{.ansi = {"#000000", "", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5"}}},
      {"no colors table", "[metadata]\nname = 'Bare'\n", std::nullopt},
      {"colours only at the top level", "background = '#000000'\n", std::nullopt},
      {"unterminated string", "[colors]\nbackground = '#000000\nforeground = '#ffffff'\n", std::nullopt},
      {"unterminated array", "[colors]\nforeground = '#ffffff'\nansi = ['#000000', '#111111'\n", std::nullopt},
      {"unterminated header", "[colors\nforeground = '#ffffff'\n", std::nullopt},
      {"a key without a value", "[colors]\nforeground = '#ffffff'\nbackground\n", std::nullopt},
      {"two values on a line", "[colors]\nforeground = '#ffffff' '#000000'\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SchemePalette> found = toml_scheme_palette(c.toml);
    EXPECT_EQ(found, c.palette ? std::optional(c.palette->palette()) : std::nullopt);
  }
}

TEST(UserSchemes, PaletteColors) {
  struct Case {
    std::string text;
    std::optional<std::string> color;
  };
  // Traces: "#ABCDEF012" has three digits a channel and keeps the first two of each, ab, de and
  // 01, giving "#abde01". "rgb:f/80/ffff" widens f to ff, keeps 80 and cuts ffff to ff, giving
  // "#ff80ff". An eight-digit form with alpha, five digits, a field of five digits, a non-hex
  // digit and a fourth field are all rejected.
  const Case cases[] = {
      {"#1A2b3C", "#1A2b3C"},     {"#abc", "#a0b0c0"},        {"#ABCDEF012", "#abde01"},
      {"#111122223333", "#112233"}, {"rgb:f/80/ffff", "#ff80ff"}, {"rgb:0/8/1", "#008811"},
      {"#1e1e2ecc", std::nullopt}, {"#12345", std::nullopt},    {"red", std::nullopt},
      {"rgb:1/2", std::nullopt},   {"rgb:12345/0/0", std::nullopt}, {"rgb:g/0/0", std::nullopt},
      {"rgb:1/2/3/4", std::nullopt}, {"", std::nullopt},        {"#", std::nullopt},
  };
  // Streaming the input names the failing text in the test output.
  for (const Case& c : cases) EXPECT_EQ(palette_color(c.text), c.color) << c.text;
}

// Files bring their palettes beside their names; a file the reader cannot
// follow still names a scheme.
TEST(UserSchemes, SchemeFilesBringPalettes) {
  TempDir dir;
  dir.write("colors/a.toml", "[metadata]\nname = 'Named'\n[colors]\nbackground = '#ffffff'\n");
  dir.write("themes/b.toml", "[colors]\nbackground = '#000000\n");
  const std::string text = "config.color_scheme_dirs = { 'themes' }\nconfig.color_schemes = { T = {} }\n";
  // The relative 'themes' entry is resolved from `dir.path()`, the configuration directory given
  // here.
  const UserSchemes found = user_schemes(text, find_setting_assignments(text), dir.path());
  // Text schemes come first, then colors/, then the listed directories. "b" comes from the file
  // name because its file has no readable metadata, and its unterminated string leaves it without
  // a palette.
  EXPECT_EQ(found.names, (std::vector<std::string>{"T", "Named", "b"}));
  ASSERT_EQ(found.palettes.size(), 3u);
  EXPECT_EQ(found.palettes[0], std::nullopt);
  EXPECT_EQ(found.palettes[1], (Colors{.background = "#ffffff", .dark = false}.palette()));
  EXPECT_EQ(found.palettes[2], std::nullopt);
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
  // 'Mine' matches a metadata name and 'other' matches a file name in themes/, so only 'Mien' is
  // expected to be flagged.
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
