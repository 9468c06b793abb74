// Fuzzes the configuration scanner over whole files. Inputs without markers
// get them around, so most runs reach the walk; the entries are printed as
// the parse command prints them. The counted JSON, made on one thread and
// made in pieces on two, must be that text exactly, with the same counts:
// any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace {

using dialsmith_core::parser::ScanCounts;
using dialsmith_core::parser::ScanThreads;

struct Counted {
  ScanCounts counts;
  std::string json;
};

Counted counted_json(std::string_view text, const ScanThreads& threads) {
  Counted counted;
  auto result = dialsmith_core::parser::write_counted_json_annotations(
      text, [](const ScanCounts&) {}, [&](std::string_view piece) { counted.json += piece; }, threads);
  if (!result) std::abort();  // the markers were checked by the scan before
  counted.counts = *result;
  return counted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!dialsmith_core::text::is_valid_utf8(bytes)) return 0;
  std::string text(bytes);
  if (text.find("-- <<TUNER-START>>") == std::string::npos) {
    text = "-- <<TUNER-START>>\n" + text + "\n-- <<TUNER-END>>\n";
  }
  auto entries = dialsmith_core::parser::parse_annotations(text);
  if (!entries) return 0;
  const std::string json = dialsmith_core::parser::to_json_string(*entries);

  const Counted one = counted_json(text, {.threads = 1});
  // Pieces of 1 to 64 bytes, so cuts fall after every kind of line.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  const ScanThreads two{.threads = 2, .parallel_from = 0, .piece_bytes = piece};
  const Counted pieces = counted_json(text, two);
  if (one.json != json || pieces.json != json) std::abort();
  if (one.counts.entries != entries->size() || pieces.counts.entries != one.counts.entries ||
      pieces.counts.failed != one.counts.failed) {
    std::abort();
  }
  auto counts = dialsmith_core::parser::count_annotations(text, two);
  if (!counts || counts->entries != one.counts.entries || counts->failed != one.counts.failed) std::abort();
  return 0;
}
