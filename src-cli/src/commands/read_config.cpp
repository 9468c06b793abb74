/*
 * Reads a configuration file whole through the runtime's worker, and turns a path into UTF-8 text
 * for messages. Each failure is wrapped in a context naming the step that failed.
 */
#include "dialsmith_core/text/unicode.h"
#include "commands/commands.h"
#include "app/runtime.h"

namespace dialsmith::commands {

std::expected<std::string, FrontError> read_config_file(const std::filesystem::path& file) {
  // The reads run on the runtime's worker, started with the first one.
  if (auto started = runtime::start_worker(); !started) {
    return std::unexpected(with_context("Failed building the Runtime", FrontError(started.error())));
  }
  // The read's own error message stays as the cause under the added context.
  auto text = runtime::read_to_string(file);
  if (!text) return std::unexpected(with_context("Failed to read configuration file", FrontError(text.error())));
  return std::move(*text);
}

std::string display_path(const std::filesystem::path& file) {
  return dialsmith_core::text::to_utf8_lossy(file.native());
}

}  // namespace dialsmith::commands
