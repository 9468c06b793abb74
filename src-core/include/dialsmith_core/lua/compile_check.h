// The Lua check: a configuration text must still load after an edit.
//
// The text is compiled as a Lua 5.4 chunk in text mode and never run. Nothing
// is shared between calls; each call uses its own Lua state.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dialsmith_core::lua {

// nullopt when the text compiles; otherwise the compiler's message
// ("[string \"config\"]:3: unexpected symbol near '='"), or a message saying
// the compiler ran out of memory.
std::optional<std::string> lua_compile_error(std::string_view text);

// The same with a ceiling on the compiler's memory, in bytes (the form above
// allows 64 MiB plus 64 bytes per byte of text).
std::optional<std::string> lua_compile_error(std::string_view text, std::size_t memory_limit);

// The same for the text that `pieces` make in order, compiled as it streams
// from them, never joined.
std::optional<std::string> lua_compile_error(std::span<const std::string_view> pieces);

}  // namespace dialsmith_core::lua
