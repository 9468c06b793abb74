#include "platform/watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/runtime.h"

namespace dialsmith::serve {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto QUIET_TIME = std::chrono::milliseconds(50);
constexpr auto LONGEST_WAIT = std::chrono::milliseconds(200);  // a steady stream of events still gets reported
// How often a directory that is gone is looked for: inotify cannot say when
// a path that does not exist comes back.
constexpr auto MISSING_POLL = std::chrono::milliseconds(200);
constexpr std::uint32_t DIRECTORY_EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                           IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The paths whose changes matter: the file as given and, when it is a
// symlink, every link on the way to its target and the target itself.
std::vector<fs::path> watched_paths(const fs::path& file) {
  std::vector<fs::path> paths{fs::absolute(file)};
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(paths.back(), error); ++hops) {
    const fs::path link = fs::read_symlink(paths.back(), error);
    if (error) break;
    paths.push_back(link.is_absolute() ? link : paths.back().parent_path() / link);
  }
  return paths;
}

}  // namespace

struct FileWatcher::Impl {
  fs::path file;
  std::function<void()> changed;
  int inotify_fd = -1;
  int stop_fd = -1;
  std::map<int, fs::path> directories;           // watch descriptor → directory
  std::set<std::pair<fs::path, std::string>> names;  // (directory, file name) pairs that matter
  std::thread thread;
  bool missing = false;  // a directory that matters could not be watched
  bool retry = false;    // the last report failed

  ~Impl() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }

  // Watches the directories of every path that matters; a directory that
  // cannot be watched now (deleted, about to be made again by a dotfile
  // manager or a checkout) is looked for every MISSING_POLL. True when a
  // directory is watched that was not before.
  bool refresh_watches() {
    bool added = false;
    missing = false;
    for (const fs::path& path : watched_paths(file)) {
      const fs::path directory = path.parent_path().lexically_normal();
      names.insert({directory, path.filename().string()});
      bool known = false;
      for (const auto& [descriptor, watched] : directories) known = known || watched == directory;
      if (known) continue;
      const int descriptor = ::inotify_add_watch(inotify_fd, directory.c_str(), DIRECTORY_EVENTS);
      if (descriptor >= 0) {
        directories[descriptor] = directory;
        added = true;
      } else {
        missing = true;
      }
    }
    return added;
  }

  // Reads the pending events; true when one concerns a path that matters.
  bool drain_events() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    bool relevant = false;
    while (true) {
      const ssize_t length = ::read(inotify_fd, buffer.data(), buffer.size());
      if (length <= 0) break;
      for (std::size_t offset = 0; offset < static_cast<std::size_t>(length);) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + offset, sizeof event);
        const std::string name =
            event.len > 0 ? std::string(buffer.data() + offset + sizeof event) : std::string();  // NUL-padded
        offset += sizeof event + event.len;
        if (event.mask & IN_Q_OVERFLOW) {
          relevant = true;
          continue;
        }
        const auto directory = directories.find(event.wd);
        if (directory == directories.end()) continue;
        // The directory itself is gone (deleted, or moved away: the watch
        // would follow it to its new name): whatever takes its path is
        // watched afresh.
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(inotify_fd, event.wd);
          directories.erase(directory);
          relevant = true;
          continue;
        }
        relevant = relevant || names.contains({directory->second, name});
      }
    }
    return relevant;
  }

  // A report that fails (memory running out in the reload) is tried again
  // after the next event or poll instead of ending the process.
  void report() {
    retry = false;
    try {
      changed();
    } catch (const std::exception&) {
      retry = true;
    }
  }

  void run() {
    std::optional<Clock::time_point> first_event;
    std::optional<Clock::time_point> last_event;
    while (true) {
      int timeout = missing || retry ? static_cast<int>(MISSING_POLL.count()) : -1;
      if (last_event) {
        const auto due = std::min(*last_event + QUIET_TIME, *first_event + LONGEST_WAIT);
        timeout = static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count()));
      }
      std::array<pollfd, 2> fds{pollfd{inotify_fd, POLLIN, 0}, pollfd{stop_fd, POLLIN, 0}};
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      if (ready < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) return;
      if (ready > 0 && fds[0].revents != 0 && drain_events()) {
        const auto now = Clock::now();
        if (!first_event) first_event = now;
        last_event = now;
      }
      if (last_event) {
        const auto now = Clock::now();
        if (now >= *last_event + QUIET_TIME || now >= *first_event + LONGEST_WAIT) {
          first_event.reset();
          last_event.reset();
          refresh_watches();
          report();
        }
      } else if (retry || (missing && refresh_watches())) {
        // Back: the file may have come with it before the watch did.
        report();
      }
    }
  }
};

FileWatcher::FileWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<std::unique_ptr<FileWatcher>, std::string> FileWatcher::start(fs::path file,
                                                                           std::function<void()> changed) {
  auto impl = std::make_unique<Impl>();
  impl->file = std::move(file);
  impl->changed = std::move(changed);
  impl->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (impl->inotify_fd < 0) return std::unexpected(runtime::os_error_message(errno));
  impl->stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (impl->stop_fd < 0) return std::unexpected(runtime::os_error_message(errno));
  impl->refresh_watches();
  if (impl->directories.empty()) return std::unexpected(runtime::os_error_message(errno));
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(impl)));
}

FileWatcher::~FileWatcher() {
  if (!impl_) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(impl_->stop_fd, &one, sizeof one);
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace dialsmith::serve
