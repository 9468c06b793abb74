// Watches a file for changes made by other programs, with inotify.
//
// The directory is watched rather than the file, so an editor that saves by
// writing a new file and renaming it over the old one is followed. For a
// symlink the directory of the link and that of its target are watched. A
// burst of events (an editor writing in several steps) is reported once,
// after 50 ms without events; `changed` runs on the watcher's own thread.
// A watched directory that is deleted or moved away (a dotfile manager
// linking it anew, a checkout of the folder) is reported as a change, then
// looked for every 200 ms and watched again once it is back; its return is
// reported too. A `changed` that throws is called again 200 ms later.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace dialsmith::serve {

class FileWatcher {
 public:
  // The error is the system's message.
  static std::expected<std::unique_ptr<FileWatcher>, std::string> start(std::filesystem::path file,
                                                                        std::function<void()> changed);
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;
  // Stops the thread; `changed` is not called afterwards.
  ~FileWatcher();

 private:
  struct Impl;
  explicit FileWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialsmith::serve
