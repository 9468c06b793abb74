#include "commands/commands.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/inspect/inspect.h"
#include "app/output.h"
#include "platform/fonts.h"

namespace dialsmith::commands {

// Standard output holds the document and nothing else, so it can be piped to
// a JSON tool; what the scan finds goes into the document. A file that does
// not scan still gets its document (with "error" set) and ends with status 1.
CommandResult handle_inspect(cli::InspectArgs args) {
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  // Written as it is made: the document of a big file is several times its size.
  const dialsmith_core::inspect::InspectSummary summary = dialsmith_core::inspect::write_inspect_document(
      *text,
      {.file = display_path(args.file),
       .version = std::nullopt,
       .config_dir = dialsmith_core::model::config_directory(args.file),
       .font_installed = [](std::string_view family) { return platform::is_font_installed(family); }},
      [](std::string_view piece) { output::write(piece); });
  output::line();
  if (summary.scan_failed) return std::unexpected(FrontError::quiet(1));
  return {};
}

}  // namespace dialsmith::commands
