// Test helper (a header only, so nothing of it enters the library): the value
// Lua itself gives a literal, by running `return <literal>` in a fresh state.
#pragma once

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dialsmith_core::lua::test_support {

// What `return <source>` yields: a string's bytes, a number, a boolean, or
// nullopt when the chunk does not load or run or yields another type.
using LuaValue = std::variant<std::string, double, bool>;

inline std::optional<LuaValue> lua_eval(std::string_view source) {
  std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
  const std::string chunk = "return " + std::string(source);
  if (luaL_loadbufferx(state.get(), chunk.data(), chunk.size(), "literal", "t") != LUA_OK) return std::nullopt;
  if (lua_pcall(state.get(), 0, 1, 0) != LUA_OK) return std::nullopt;
  switch (lua_type(state.get(), -1)) {
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* bytes = lua_tolstring(state.get(), -1, &length);
      return LuaValue(std::string(bytes, length));
    }
    case LUA_TNUMBER: return LuaValue(static_cast<double>(lua_tonumber(state.get(), -1)));
    case LUA_TBOOLEAN: return LuaValue(lua_toboolean(state.get(), -1) != 0);
    default: return std::nullopt;
  }
}

}  // namespace dialsmith_core::lua::test_support
