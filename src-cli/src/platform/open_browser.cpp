#include "platform/open_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "app/runtime.h"

extern char** environ;

namespace dialsmith::serve {

std::expected<void, std::string> open_in_browser(const std::string& url) {
  std::string program = "xdg-open";
  std::string argument = url;
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed != 0) return std::unexpected(program + ": " + runtime::os_error_message(failed));
  // The opener may stay as long as the browser it started; it is reaped
  // whenever it ends, without holding up the server.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace dialsmith::serve
