/*
 * Runs blocking jobs on one worker thread fed by a queue, and reads files whole, through that
 * worker while a Runtime is installed as current. Runtime::build starts the worker. enqueue adds a
 * job under the mutex and wakes the worker. The destructor sets stopping_ and joins only after the
 * queue is empty. Runtime::Current installs a runtime for a scope and restores the previous one
 * when it ends.
 */
#include "runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith::runtime {
namespace {

// Not thread-local: one process-wide slot, set and restored by Runtime::Current in stack order.
Runtime* current_runtime = nullptr;

// Reads the whole file with plain POSIX calls so that every failure keeps its
// errno: opening a directory succeeds, reading it fails with EISDIR.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error_message(errno));

  std::string text;
  struct stat info {};
  // Reserves only for a regular file with a known size; a pipe or special file reports no useful
  // size, and the string grows as it is read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    text.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // errno is saved first, because close may overwrite it.
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_error_message(error));
    }
  }
  ::close(fd);
  // Checked only once the whole file is read, so a multi-byte character split across two 64 KiB
  // reads is not rejected.
  if (!dialsmith_core::text::is_valid_utf8(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace

std::string os_error_message(int error_number) {
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::build() {
  std::unique_ptr<Runtime> runtime(new Runtime());
  try {
    // If the thread cannot start, std::thread throws system_error, and its code is turned into the
    // same "message (os error N)" form that read errors use.
    runtime->worker_ = std::thread([raw = runtime.get()] { raw->work(); });
  } catch (const std::system_error& error) {
    return std::unexpected(os_error_message(error.code().value()));
  }
  return runtime;
}

Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Runtime::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Runtime::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The wait also returns while jobs are left, even when stopping, so every queued job still
      // runs before the worker exits.
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so enqueue can add jobs while this one runs.
    job();
  }
}

Runtime::Current::Current(Runtime* runtime) : previous(current_runtime) { current_runtime = runtime; }
Runtime::Current::~Current() { current_runtime = previous; }

Runtime* current() { return current_runtime; }

std::expected<std::string, std::string> read_to_string(const std::filesystem::path& path) {
  Runtime* runtime = current();
  if (runtime == nullptr) return read_file(path);
  // The path is copied into the job, and the caller blocks on its result, so a caller sees the
  // same result as from a direct read.
  return runtime->spawn_blocking([path] { return read_file(path); }).get();
}

}  // namespace dialsmith::runtime
