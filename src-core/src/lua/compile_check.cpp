#include "dialsmith_core/lua/compile_check.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <lua.hpp>

namespace dialsmith_core::lua {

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

// Hands Lua the pieces one by one, the first `skip` bytes left out, and no
// empty piece (an empty read ends the chunk).
struct PieceReader {
  std::span<const std::string_view> pieces;
  std::size_t next = 0;
  std::size_t skip = 0;
};

const char* read_piece(lua_State*, void* data, std::size_t* size) {
  auto* reader = static_cast<PieceReader*>(data);
  while (reader->next < reader->pieces.size()) {
    std::string_view piece = reader->pieces[reader->next++];
    const std::size_t skipped = std::min(reader->skip, piece.size());
    piece.remove_prefix(skipped);
    reader->skip -= skipped;
    if (!piece.empty()) {
      *size = piece.size();
      return piece.data();
    }
  }
  *size = 0;
  return nullptr;
}

// Whether the text the pieces make starts with `prefix`.
bool starts_with(std::span<const std::string_view> pieces, std::string_view prefix) {
  for (std::string_view piece : pieces) {
    if (prefix.empty()) break;
    const std::size_t n = std::min(piece.size(), prefix.size());
    if (piece.substr(0, n) != prefix.substr(0, n)) return false;
    prefix.remove_prefix(n);
  }
  return prefix.empty();
}

std::optional<std::string> compile_error(std::span<const std::string_view> pieces, std::size_t memory_limit) {
  // Lua's own file loader skips a byte-order mark; a loader of our own does not.
  PieceReader reader{
      .pieces = pieces, .next = 0, .skip = starts_with(pieces, BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0};
  Budget budget{0, memory_limit};
  std::unique_ptr<lua_State, StateCloser> state(lua_newstate(budget_alloc, &budget));
  if (!state) return out_of_memory();
  const int status = lua_load(state.get(), read_piece, &reader, "config", "t");
  if (status == LUA_OK) return std::nullopt;
  if (status == LUA_ERRMEM) return out_of_memory();
  std::size_t length = 0;
  const char* message = lua_tolstring(state.get(), -1, &length);
  if (message == nullptr) return "the Lua compiler failed without a message";
  return std::string(message, length);
}

// Compiling keeps a few structures per token; this leaves ample room for any
// configuration while bounding a pathological one.
std::size_t default_limit(std::size_t text_size) { return 64 * 1024 * 1024 + 64 * text_size; }

}  // namespace

std::optional<std::string> lua_compile_error(std::string_view text) {
  return lua_compile_error(text, default_limit(text.size()));
}

std::optional<std::string> lua_compile_error(std::string_view text, std::size_t memory_limit) {
  return compile_error(std::span(&text, 1), memory_limit);
}

std::optional<std::string> lua_compile_error(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  return compile_error(pieces, default_limit(size));
}

}  // namespace dialsmith_core::lua
