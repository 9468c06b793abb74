// Fuzzes the font-call reader: the input is a value text. Whatever it holds,
// a call read from it lies inside it, its family literal reads back as the
// family, and a new family written in its place is read back, moves nothing
// else and keeps a compiling configuration compiling. A violation aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/lua/font_call.h"

namespace {

namespace lua = dialsmith_core::lua;

[[noreturn]] void fail(const char* what, std::string_view value) {
  std::fprintf(stderr, "fuzz_font_call: %s\n--- value:\n%.*s\n", what, static_cast<int>(value.size()), value.data());
  std::abort();
}

std::string configuration(std::string_view value) {
  return "local wezterm = require 'wezterm'\nreturn {\n  font = " + std::string(value) + "\n}\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const auto call = lua::read_font_call(value);
  if (!call) {
    if (call.error().empty()) fail("a refusal without a reason", value);
    return 0;
  }
  const lua::CallLiteral& family = call->family;
  if (call->length > value.size() || family.offset + family.literal.length > call->length) {
    fail("a span outside the call", value);
  }
  for (const auto* attribute : {&call->weight, &call->style, &call->italic}) {
    if (*attribute && (*attribute)->offset + (*attribute)->literal.length > call->length) {
      fail("an attribute outside the call", value);
    }
  }
  const auto literal = lua::read_literal(value.substr(family.offset, family.literal.length));
  if (!literal || literal->value != family.literal.value || literal->length != family.literal.length) {
    fail("the family literal does not read back as the family", value);
  }

  const std::string name = "New \"Family\" ]] '";
  const std::string written = lua::font_family_literal(*call, name);
  std::string changed(value);
  changed.replace(family.offset, family.literal.length, written);
  const auto reread = lua::read_font_call(changed);
  if (!reread || reread->family.literal.value != name || reread->family.offset != family.offset ||
      reread->length != call->length - family.literal.length + written.size()) {
    fail("the new family does not read back in place", value);
  }
  if (!lua::lua_compile_error(configuration(value)) && lua::lua_compile_error(configuration(changed))) {
    fail("the configuration compiled with the old family and not with the new one", value);
  }
  return 0;
}
