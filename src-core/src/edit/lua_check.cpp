#include "dialsmith_core/edit/lua_check.h"

#include <cstdlib>
#include <memory>

#include <lua.hpp>

namespace dialsmith_core::edit {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Lua's allocator contract, with a ceiling: a request that would take the
// state past `limit` bytes fails, and Lua reports a memory error.
struct Budget {
  std::size_t used = 0;
  std::size_t limit = 0;
};

void* budget_alloc(void* ud, void* ptr, std::size_t old_size, std::size_t new_size) {
  auto* budget = static_cast<Budget*>(ud);
  // When ptr is null, old_size encodes the kind of object, not a size.
  const std::size_t old_bytes = ptr == nullptr ? 0 : old_size;
  if (new_size == 0) {
    std::free(ptr);
    budget->used -= old_bytes;
    return nullptr;
  }
  if (new_size > old_bytes && new_size - old_bytes > budget->limit - budget->used) return nullptr;
  void* moved = std::realloc(ptr, new_size);
  if (moved == nullptr) return nullptr;
  budget->used = budget->used - old_bytes + new_size;
  return moved;
}

struct StateCloser {
  void operator()(lua_State* state) const { lua_close(state); }
};

std::string out_of_memory() { return "the Lua compiler ran out of memory"; }

}  // namespace

std::optional<std::string> lua_compile_error(std::string_view text) {
  // Compiling keeps a few structures per token; this leaves ample room for
  // any configuration while bounding a pathological one.
  return lua_compile_error(text, 64 * 1024 * 1024 + 64 * text.size());
}

std::optional<std::string> lua_compile_error(std::string_view text, std::size_t memory_limit) {
  // Lua's own file loader skips a byte-order mark; a buffer loader does not.
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  Budget budget{0, memory_limit};
  std::unique_ptr<lua_State, StateCloser> state(lua_newstate(budget_alloc, &budget));
  if (!state) return out_of_memory();
  const int status = luaL_loadbufferx(state.get(), text.data(), text.size(), "config", "t");
  if (status == LUA_OK) return std::nullopt;
  if (status == LUA_ERRMEM) return out_of_memory();
  std::size_t length = 0;
  const char* message = lua_tolstring(state.get(), -1, &length);
  if (message == nullptr) return "the Lua compiler failed without a message";
  return std::string(message, length);
}

}  // namespace dialsmith_core::edit
