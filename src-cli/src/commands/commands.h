// The command handlers. Each takes its argument record by value and
// returns success or a front-end error; start-up turns the outcome into the
// exit status. Everything a handler prints goes to standard output through
// `output`, coloured through `console`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "dialsmith_core/widgets/metadata.h"
#include "app/front_error.h"

namespace dialsmith::commands {

CommandResult handle_parse(cli::ParseArgs args);
CommandResult handle_gui(cli::GuiArgs args);
CommandResult handle_validate(cli::ValidateArgs args);
CommandResult handle_widgets();
CommandResult handle_docs(cli::DocsArgs args);
CommandResult handle_debug(cli::DebugArgs args);
CommandResult handle_set(cli::SetArgs args);
CommandResult handle_inspect(cli::InspectArgs args);
CommandResult handle_serve(cli::ServeArgs args);  // src/serve/
CommandResult handle_annotate(cli::AnnotateArgs args);
CommandResult handle_check(cli::CheckArgs args);
CommandResult handle_schemes(cli::SchemesArgs args);

// The widget listing of handle_widgets for any catalogue, in its order.
void print_widget_listing(
    const std::vector<std::pair<std::string, dialsmith_core::widgets::metadata::WidgetMetadata>>& catalogue);

// Reads a configuration file whole as UTF-8 text on the runtime's worker.
// A failure is "Failed to read configuration file" caused by the reader's
// message (the operating system's, or "stream did not contain valid UTF-8").
std::expected<std::string, FrontError> read_config_file(const std::filesystem::path& file);

// A unified diff made safe for the terminal: CRLF line ends stay (so the diff
// still applies to a CRLF file); every other control character is escaped
// like the rest of the output.
std::string terminal_diff(std::string_view diff);

// A path as text for display: bytes that are not valid UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& file);

}  // namespace dialsmith::commands
