// Fuzzes the edit engine: arbitrary file text plus a key and a value text.
// The input is split at its first two NUL bytes: key, value, then the file
// text (inputs with fewer NUL bytes are skipped; a text without markers gets
// them around, so most runs reach the entries).
//
// Whatever happens, the plan is either an error, or a new text that differs
// from the old one only inside the value span of the one entry it names, and
// that still compiles as Lua when the old text did. A violation aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/unicode.h"
#include "dialsmith_core/widgets/kinds/core.h"

namespace {

namespace edit = dialsmith_core::edit;
namespace parser = dialsmith_core::parser;

[[noreturn]] void fail(const char* what, std::string_view old_text, std::string_view new_text) {
  std::fprintf(stderr, "fuzz_edit: %s\n--- old:\n%.*s\n--- new:\n%.*s\n", what, static_cast<int>(old_text.size()),
               old_text.data(), static_cast<int>(new_text.size()), new_text.data());
  std::abort();
}

// The entry the change names: the last one with its key or its widget's id.
const parser::ConfigEntry* edited_entry(const parser::ScanResult& scan, const edit::PlannedChange& change) {
  const parser::ConfigEntry* found = nullptr;
  for (const auto& entry : scan.entries) {
    if (entry.key == change.key && entry.line == change.line) found = &entry;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dialsmith_core::widgets::implementations::register_core_widgets()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\0');
  if (first == std::string_view::npos) return 0;
  const std::size_t second = input.find('\0', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string key(input.substr(0, first));
  const std::string value(input.substr(first + 1, second - first - 1));
  std::string text(input.substr(second + 1));
  if (text.find(parser::TUNER_START_MARKER) == std::string::npos) {
    text = "-- <<TUNER-START>>\n" + text + "\n-- <<TUNER-END>>\n";
  }
  const std::string original = text;

  const edit::ChangeRequest requests[] = {{key, value}};
  const auto plan = edit::plan_edits(text, requests);
  if (text != original) fail("the text given to the plan changed", original, text);
  if (!plan) return 0;

  const std::string& new_text = plan->new_text;
  if (plan->changes.size() != 1) fail("one request, not one change", text, new_text);
  const edit::PlannedChange& change = plan->changes.front();

  const auto scan = parser::scan_annotations(text);
  if (!scan) fail("a plan for a text that does not scan", text, new_text);
  const parser::ConfigEntry* entry = edited_entry(*scan, change);
  if (entry == nullptr) fail("the change names no entry of the text", text, new_text);

  // Only the value span may differ.
  const std::size_t begin = entry->value_offset;
  const std::size_t end = entry->value_offset + entry->value_length;
  const std::size_t tail = text.size() - end;
  if (new_text.size() < begin + tail || new_text.compare(0, begin, text, 0, begin) != 0 ||
      new_text.compare(new_text.size() - tail, tail, text, end, tail) != 0) {
    fail("a change outside the value's span", text, new_text);
  }
  if (change.unchanged && new_text != text) fail("an unchanged value changed the text", text, new_text);

  if (!dialsmith_core::lua::lua_compile_error(text) && dialsmith_core::lua::lua_compile_error(new_text)) {
    fail("the old text compiled as Lua and the new one does not", text, new_text);
  }
  return 0;
}
