// Fuzzes the whole pipeline of the read-only commands, as the executable runs
// it: the bytes become a file (a memfd, so nothing touches the disk) that the
// reading step opens, checks for UTF-8 and hands to the scanner; the command
// handlers then build the widgets and print the table and the layout, the
// JSON, the validation report and every debug section.
//
// The handlers write to standard output through the output module; here
// standard output is a memory stream for the run, so what they print can be
// checked: it is well-formed UTF-8 and holds no character the terminal would
// act on (text::is_terminal_unsafe) other than tabs and line feeds; log lines
// (captured through the logging's own sink) and error reports are held to
// the same rule, log lines without even tabs. The JSON of the entries must
// parse as one array with one element per entry. A violation aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/escape.h"
#include "dialsmith_core/text/unicode.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "app/logging.h"

namespace {

using namespace dialsmith;
namespace text = dialsmith_core::text;

int file_fd = -1;
std::string file_path;
std::string log_lines;

[[noreturn]] void fail(const char* what, std::string_view printed) {
  std::fprintf(stderr, "fuzz_pipeline: %s in:\n%.*s\n", what, static_cast<int>(printed.size()), printed.data());
  std::abort();
}

// Well-formed UTF-8 with no unsafe character except the line layout allowed.
void check_terminal_safe(std::string_view printed, bool allow_layout) {
  if (!text::is_valid_utf8(printed)) fail("ill-formed UTF-8", printed);
  for (std::size_t i = 0; i < printed.size();) {
    const text::DecodedChar d = text::decode_utf8(printed, i);
    const bool layout = allow_layout && (d.code_point == U'\t' || d.code_point == U'\n');
    if (text::is_terminal_unsafe(d.code_point) && !layout) fail("unsafe character printed", printed);
    i += d.length;
  }
}

// Runs `command` with standard output in memory and returns what it printed,
// followed by its error report if it failed.
template <typename Command>
std::string printed_by(Command command) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) std::abort();
  FILE* const saved = stdout;
  stdout = memory;
  const CommandResult outcome = command();
  stdout = saved;
  std::fclose(memory);
  std::string printed(buffer, size);
  std::free(buffer);
  if (!outcome) printed += outcome.error().report();
  return printed;
}

void check_json(std::string_view file_text) {
  if (!text::is_valid_utf8(file_text)) return;
  auto entries = dialsmith_core::parser::parse_annotations(file_text);
  if (!entries) return;
  std::string json;
  dialsmith_core::parser::write_json_array(*entries, [&](std::string_view piece) { json += piece; });
  check_terminal_safe(json, true);
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != entries->size()) fail("bad JSON", json);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No colour: the SGR sequences of the console module would be the only escapes.
  ::setenv("NO_COLOR", "1", 1);
  ::unsetenv("CLICOLOR_FORCE");
  if (!dialsmith_core::widgets::implementations::register_core_widgets()) std::abort();
  // Warnings carry file text (the decorator that failed): their lines are checked.
  logging::install("warn", [](std::string_view line) { log_lines.append(line); }, false);
  file_fd = ::memfd_create("fuzz_pipeline.lua", MFD_CLOEXEC);
  if (file_fd < 0) std::abort();
  file_path = "/proc/self/fd/" + std::to_string(file_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Inputs without markers get them around, so most runs reach the entries;
  // the bytes themselves stay as they are, valid UTF-8 or not.
  std::string file_text(bytes);
  if (bytes.find("-- <<TUNER-START>>") == std::string_view::npos) {
    file_text = "-- <<TUNER-START>>\n" + file_text + "\n-- <<TUNER-END>>\n";
  }
  if (::ftruncate(file_fd, 0) != 0 ||
      ::pwrite(file_fd, file_text.data(), file_text.size(), 0) != static_cast<ssize_t>(file_text.size())) {
    std::abort();
  }

  log_lines.clear();
  std::string printed;
  printed += printed_by([] { return commands::handle_parse({.file = file_path, .format = "table", .layout = true}); });
  printed += printed_by([] { return commands::handle_parse({.file = file_path, .format = "json", .layout = false}); });
  printed += printed_by([] { return commands::handle_validate({.file = file_path, .all = true, .strict = false}); });
  printed += printed_by([] {
    return commands::handle_debug({.file = file_path, .tokens = true, .ast = true, .widgets = true});
  });
  check_terminal_safe(printed, true);

  // A log line is one line: nothing in it but its final line break.
  std::size_t start = 0;
  while (start < log_lines.size()) {
    const std::size_t end = log_lines.find('\n', start);
    if (end == std::string::npos) fail("log line without its line break", log_lines);
    check_terminal_safe(std::string_view(log_lines).substr(start, end - start), false);
    start = end + 1;
  }

  check_json(file_text);
  return 0;
}
