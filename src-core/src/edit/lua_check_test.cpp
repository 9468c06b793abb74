/*
 * Checks lua_compile_error. It returns nullopt for text that compiles and otherwise the compiler's
 * message, which carries the chunk name "config" and a line number. The first test pairs each text
 * with its exact expected result. The second test shows the optional memory limit turning a large
 * table into a message.
 */
#include "dialsmith_core/edit/lua_check.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace dialsmith_core::edit {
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
  // The same 2000-entry table that compiles under the default is reported with the fixed
  // out-of-memory message at a 64 KiB limit and at zero, so running out of memory comes back as an
  // ordinary result.
  EXPECT_EQ(lua_compile_error(text, 64 * 1024), "the Lua compiler ran out of memory");
  EXPECT_EQ(lua_compile_error(text, 0), "the Lua compiler ran out of memory");
}

}  // namespace
}  // namespace dialsmith_core::edit
