// Fuzzes the decorator parser. The input is taken as the body after the
// prefix; successes are printed in both forms to drive the writers too.
// The parser's quick path is checked against it: whenever the quick path
// answers, its answer must be the general parser's, to the byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"
#include "../src-core/src/decorator/quick_decorator.h"
#include "dialsmith_core/text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Decorator lines come from text files read as UTF-8.
  if (!dialsmith_core::text::is_valid_utf8(bytes)) return 0;
  const std::string line = "-- @ui:" + std::string(bytes);
  auto annotation = dialsmith_core::parser::parse_decorator_line(line);
  // The check that builds nothing comes to the same verdict, with the same error.
  auto checked = dialsmith_core::parser::check_decorator_line(line);
  if (checked.has_value() != annotation.has_value()) std::abort();
  if (!annotation && !(checked.error() == annotation.error())) std::abort();
  const bool quick_valid = dialsmith_core::parser::quick_check_decorator_line(line);
  std::string quick_json = "[";
  const bool quick_written = dialsmith_core::parser::quick_annotation_json(line, 1, quick_json);
  if (!annotation) {
    // The quick path never answers for a decorator that fails.
    if (quick_valid || quick_written || quick_json != "[") std::abort();
    (void)annotation.error().message();
    return 0;
  }
  dialsmith_core::json::JsonWriter writer;
  dialsmith_core::ast::write_json(writer, *annotation);
  (void)dialsmith_core::ast::dump(*annotation);

  dialsmith_core::json::JsonWriter nested;
  nested.continue_at(1);
  dialsmith_core::ast::write_json(nested, *annotation);
  if (quick_written && quick_json != "[" + nested.str()) std::abort();
  if (!quick_written && quick_json != "[") std::abort();
  return 0;
}
