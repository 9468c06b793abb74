#include "commands/commands.h"

namespace dialsmith::commands {

CommandResult handle_set(cli::SetArgs) { return std::unexpected(FrontError("'set' is not built yet")); }

}  // namespace dialsmith::commands
