#include "dialsmith_core/lua/compile_check.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace dialsmith_core::lua {
namespace {

TEST(LuaCheckTest, CompilesWithoutRunning) {
  struct Case {
    std::string text;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"local config = {}\nconfig.font_size = 13\nreturn config\n", std::nullopt},
      {"return {\r\n  font_size = 13, -- points\r\n  color_scheme = 'Dracula',\r\n}", std::nullopt},
      // Compiled, never run: the process would end here otherwise.
      {"os.exit(3)\nerror('ran')\n", std::nullopt},
      // A byte-order mark is skipped as Lua's file loader does.
      {"\xEF\xBB\xBFreturn 1\n", std::nullopt},
      {"config.font_size = \n", "[string \"config\"]:2: unexpected symbol near <eof>"},
      {"local x = {\n  a = 1\n  b = 2\n}\n", "[string \"config\"]:3: '}' expected (to close '{' at line 1) near 'b'"},
      {"x = \"open\n", "[string \"config\"]:1: unfinished string near '\"open'"},
      {"x = 0x\n", "[string \"config\"]:1: malformed number near '0x'"},
      // Text mode: a precompiled chunk is refused.
      {"\x1bLua\x54", "attempt to load a binary chunk (mode is 't')"},
  };
  for (const Case& c : cases) EXPECT_EQ(lua_compile_error(c.text), c.error) << c.text;
}

TEST(LuaCheckTest, RunningOutOfMemoryIsAMessage) {
  std::string text = "return {\n";
  for (int i = 0; i < 2000; ++i) text += "  k" + std::to_string(i) + " = \"value " + std::to_string(i) + "\",\n";
  text += "}\n";
  EXPECT_EQ(lua_compile_error(text), std::nullopt);
  EXPECT_EQ(lua_compile_error(text, 64 * 1024), "the Lua compiler ran out of memory");
  EXPECT_EQ(lua_compile_error(text, 0), "the Lua compiler ran out of memory");
}

// The text of the pieces is compiled as it streams from them: cut anywhere
// (inside a token, inside the byte-order mark, with empty pieces between),
// the answer is that of the joined text.
TEST(LuaCheckTest, PiecesCompileAsTheJoinedText) {
  const std::string texts[] = {
      "local config = {}\nconfig.font_size = 13\nreturn config\n",
      "\xEF\xBB\xBFreturn 'x'\n",
      "\xEF\xBB\xBF",
      "x = \"open\n",
      "local t = {\n  a = 1\n  b = 2\n}\n",
      "\xEF\xBB\xBF\xEF\xBB\xBFreturn 1\n",  // only one mark is skipped
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::optional<std::string> whole = lua_compile_error(text);
    const std::string_view view = text;
    for (std::size_t cut = 0; cut <= view.size(); ++cut) {
      const std::vector<std::string_view> pieces = {view.substr(0, cut), "", view.substr(cut)};
      EXPECT_EQ(lua_compile_error(pieces), whole) << "cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < view.size(); ++i) bytes.push_back(view.substr(i, 1));
    EXPECT_EQ(lua_compile_error(bytes), whole) << "one byte a piece";
  }
  EXPECT_EQ(lua_compile_error(std::vector<std::string_view>{}), std::nullopt);
}

}  // namespace
}  // namespace dialsmith_core::lua
