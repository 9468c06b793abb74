#include "commands/commands.h"

namespace dialsmith::commands {

CommandResult handle_annotate(cli::AnnotateArgs) { return std::unexpected(FrontError("'annotate' is not built yet")); }

}  // namespace dialsmith::commands
