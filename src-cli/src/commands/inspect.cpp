#include "commands/commands.h"

namespace dialsmith::commands {

CommandResult handle_inspect(cli::InspectArgs) { return std::unexpected(FrontError("'inspect' is not built yet")); }

}  // namespace dialsmith::commands
