// Fuzzes the configuration scanner over whole files. Inputs without markers
// get them around, so most runs reach the walk; the entries are printed as
// the parse command prints them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialsmith_core/parser.h"
#include "dialsmith_core/text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!dialsmith_core::text::is_valid_utf8(bytes)) return 0;
  std::string text(bytes);
  if (text.find("-- <<TUNER-START>>") == std::string::npos) {
    text = "-- <<TUNER-START>>\n" + text + "\n-- <<TUNER-END>>\n";
  }
  auto entries = dialsmith_core::parser::parse_annotations(text);
  if (entries) (void)dialsmith_core::parser::to_json_string(*entries);
  return 0;
}
