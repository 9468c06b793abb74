// The out-of-line parts of the scanner's walk (see scan_walk.h).
#include "scan_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "dialsmith_core/base/log.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"

namespace dialsmith_core::parser::scan {

namespace {

// The first occurrence of a marker, or npos. The search stops only at the
// marker's first '<' (a rare byte in Lua), where a search for its first
// byte would stop at every "--" of the file.
std::size_t find_marker(std::string_view text, std::string_view marker) {
  constexpr std::size_t kAngle = 3;  // "-- <<"
  static_assert(TUNER_START_MARKER.starts_with("-- <<") && TUNER_END_MARKER.starts_with("-- <<"));
  std::size_t from = kAngle;
  while (from < text.size()) {
    const void* angle = std::memchr(text.data() + from, '<', text.size() - from);
    if (angle == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(angle) - text.data());
    if (text.substr(at - kAngle).starts_with(marker)) return at - kAngle;
    from = at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

Result<Region> find_region(std::string_view text) {
  const std::size_t start = find_marker(text, TUNER_START_MARKER);
  if (start == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner start marker found in configuration"));
  }
  const std::size_t end = find_marker(text, TUNER_END_MARKER);
  if (end == std::string_view::npos) {
    return fail(DialsmithError::config("No tuner end marker found in configuration"));
  }
  if (start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));

  // The start marker is 18 bytes and the end marker cannot overlap it, so
  // the region never begins after its end.
  const std::size_t region_start = start + TUNER_START_MARKER.size();
  return Region{
      .text = region_start <= end ? text.substr(region_start, end - region_start) : std::string_view(),
      .first_line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + region_start, '\n')),
  };
}

void warn_failed(std::shared_ptr<spdlog::logger>& logger, std::string_view decorator, const DialsmithError& error) {
  if (!logger) logger = log::logger("dialsmith_core::parser");
  if (logger->should_log(spdlog::level::warn)) {
    logger->warn("Failed to parse decorator '{}': {}", decorator, error.message());
  }
}

Result<void> check_decorator(std::string_view decorator) { return check_decorator_line(decorator); }

void count_decorator(ScanCounts& counts, std::shared_ptr<spdlog::logger>& logger, std::string_view decorator) {
  if (auto checked = check_decorator(decorator); checked) {
    ++counts.entries;
  } else {
    ++counts.failed;
    warn_failed(logger, decorator, checked.error());
  }
}

}  // namespace dialsmith_core::parser::scan
