// The task runtime: a thin layer that runs the process's one main task on the
// main thread and performs blocking work — whole-file reads — on a worker
// thread. The main task waits for a read to finish; nothing else runs in
// parallel with it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace dialsmith::runtime {

class Runtime {
 public:
  // The worker thread starts with the first job.
  static std::unique_ptr<Runtime> build();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // Finishes the queued work and stops the worker.
  ~Runtime();

  // Runs the main task on the calling thread; while it runs, the free
  // functions below use this runtime.
  template <typename F>
  auto block_on(F&& task) {
    Current scope(this);
    return std::forward<F>(task)();
  }

  // Starts the worker thread unless it runs; the error is the operating
  // system's error number.
  std::expected<void, int> start_worker();

  // Runs `job` on the worker thread, starting it if need be (std::system_error
  // when it cannot be started); the future holds its result.
  template <typename F>
  auto spawn_blocking(F&& job) -> std::future<decltype(job())> {
    auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::forward<F>(job));
    auto future = task->get_future();
    enqueue([task] { (*task)(); });
    return future;
  }

 private:
  Runtime() = default;
  void enqueue(std::function<void()> job);
  void work();

  struct Current {
    explicit Current(Runtime* runtime);
    ~Current();
    Runtime* previous;
  };

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;

  friend Runtime* current();
};

// The runtime whose main task is running, or nullptr.
Runtime* current();

// Starts the current runtime's worker thread, which reads files, unless it
// runs (nothing to do without a runtime). The error is the operating system's
// message: a command calls this before its first read so that a worker that
// cannot start is reported as the runtime's failure, not as the file's.
std::expected<void, std::string> start_worker();

// The largest configuration file read: far beyond any real configuration,
// small enough that reading one cannot exhaust the memory.
inline constexpr std::size_t kMaxConfigFileSize = 64 * 1024 * 1024;

// Reads a whole file as UTF-8 text, on the current runtime's worker (or on
// the calling thread when no runtime runs). The error is the message the user
// reads: the operating system's text and number ("No such file or directory
// (os error 2)"), "stream did not contain valid UTF-8", or for a file over
// `limit` "file is larger than the 64 MiB limit for configuration files
// (70000000 bytes)". A regular file over the limit is refused before it is
// read; a file of unknown size (a pipe, /dev/zero) is read up to the limit.
// Callers start the worker first (`start_worker`), so a thread that cannot
// start is never reported as the file's error.
std::expected<std::string, std::string> read_to_string(const std::filesystem::path& path,
                                                        std::size_t limit = kMaxConfigFileSize);

// The operating system's message for an error number, with the number:
// "No such file or directory (os error 2)".
std::string os_error_message(int error_number);

}  // namespace dialsmith::runtime
