#include "commands/commands.h"
#include "dialsmith_core/inspect.h"
#include "output.h"

namespace dialsmith::commands {

// Standard output holds the document and nothing else, so it can be piped to
// a JSON tool; what the scan finds goes into the document. A file that does
// not scan still gets its document (with "error" set) and ends with status 1.
CommandResult handle_inspect(cli::InspectArgs args) {
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  const dialsmith_core::inspect::InspectReport report =
      dialsmith_core::inspect::inspect_report(*text, {.file = display_path(args.file), .version = std::nullopt});
  output::write(report.document);
  output::line();
  if (report.scan_failed) return std::unexpected(FrontError::quiet(1));
  return {};
}

}  // namespace dialsmith::commands
