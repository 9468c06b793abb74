#include "dialsmith_core/text/unicode.h"
#include "commands/commands.h"
#include "runtime.h"

namespace dialsmith::commands {

std::expected<std::string, FrontError> read_config_file(const std::filesystem::path& file) {
  auto text = runtime::read_to_string(file);
  if (!text) return std::unexpected(with_context("Failed to read configuration file", FrontError(text.error())));
  return std::move(*text);
}

std::string display_path(const std::filesystem::path& file) {
  return dialsmith_core::text::to_utf8_lossy(file.native());
}

}  // namespace dialsmith::commands
