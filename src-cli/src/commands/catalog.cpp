#include "commands/commands.h"

namespace dialsmith::commands {

// The widget listing and the documentation arrive with the widget catalogue;
// until then both commands print nothing and succeed.
CommandResult handle_widgets() { return {}; }

CommandResult handle_docs(cli::DocsArgs /*args*/) { return {}; }

}  // namespace dialsmith::commands
