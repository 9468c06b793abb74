#include "commands/commands.h"

namespace dialsmith::commands {

CommandResult handle_serve(cli::ServeArgs) { return std::unexpected(FrontError("'serve' is not built yet")); }

}  // namespace dialsmith::commands
