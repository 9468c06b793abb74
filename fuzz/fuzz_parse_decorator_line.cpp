// Fuzzes the decorator parser. The input is taken as the body after the
// prefix; successes are printed in both forms to drive the writers too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialsmith_core/ast.h"
#include "dialsmith_core/json/writer.h"
#include "dialsmith_core/parser.h"
#include "dialsmith_core/text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Decorator lines come from text files read as UTF-8.
  if (!dialsmith_core::text::is_valid_utf8(bytes)) return 0;
  const std::string line = "-- @ui:" + std::string(bytes);
  auto annotation = dialsmith_core::parser::parse_decorator_line(line);
  if (!annotation) {
    (void)annotation.error().message();
    return 0;
  }
  dialsmith_core::json::JsonWriter writer;
  dialsmith_core::ast::write_json(writer, *annotation);
  (void)dialsmith_core::ast::dump(*annotation);
  return 0;
}
