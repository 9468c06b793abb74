// The core library's link to the process-wide logging facility.
//
// Events carry a level and a target (a module path such as
// "dialsmith_core::parser"). Each target has its own spdlog logger, named by
// the target and sharing the sinks of the default logger; its level comes
// from the filter the front end installs. Until a filter is installed every
// event is dropped, so the library is silent when used on its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

namespace dialsmith_core::log {

// Target prefixes and their levels, e.g. {{"dialsmith", warn}, {"dialsmith_core", warn}}.
// A target matches a prefix when it equals it or lies below it ("prefix::...");
// the longest matching prefix decides. Targets that match none are off.
struct Filter {
  std::vector<std::pair<std::string, spdlog::level::level_enum>> directives;

  spdlog::level::level_enum level_for(std::string_view target) const;
  // Parses "dialsmith=warn,dialsmith_core=warn"; unknown level words are ignored.
  static Filter parse(std::string_view directive);
};

// Installs the filter; loggers made before and after follow it.
void set_filter(Filter filter);

// The logger of a target, made on first use.
std::shared_ptr<spdlog::logger> logger(const std::string& target);

// Whether an event of this level and target would be recorded.
bool enabled(const std::string& target, spdlog::level::level_enum level);

}  // namespace dialsmith_core::log
