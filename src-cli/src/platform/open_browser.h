// Hands an address to the desktop's browser opener (xdg-open).
#pragma once

#include <expected>
#include <string>

namespace dialsmith::serve {

// Starts `xdg-open URL` (found on PATH, run without a shell) and does not wait
// for it; the error is the system's message when it cannot be started.
std::expected<void, std::string> open_in_browser(const std::string& url);

}  // namespace dialsmith::serve
