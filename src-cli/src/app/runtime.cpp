#include "app/runtime.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith::runtime {
namespace {

Runtime* current_runtime = nullptr;

std::string limit_text(std::size_t limit) {
  constexpr std::size_t mib = 1024 * 1024;
  return limit % mib == 0 ? std::to_string(limit / mib) + " MiB" : std::to_string(limit) + " bytes";
}

std::string too_large(std::size_t limit, const std::string& size) {
  return "file is larger than the " + limit_text(limit) + " limit for configuration files (" + size + ")";
}

// Closes the descriptor however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

// Appends what is left of the file, up to `limit` bytes in all; the second
// value is false when the file holds more. Used for files whose size is not
// known in advance (pipes, devices, /proc) and for a regular file that grew.
std::expected<bool, int> read_rest(int fd, std::string& text, std::size_t limit) {
  char chunk[64 * 1024];
  for (;;) {
    // One byte past the limit is enough to tell the file is too large.
    const std::size_t wanted = std::min(sizeof chunk, limit + 1 - std::min(text.size(), limit));
    const ssize_t n = ::read(fd, chunk, wanted);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    const auto count = static_cast<std::size_t>(n);
    if (text.size() + count > text.capacity()) {
      // Grow by doubling, but never past the limit plus that one byte.
      text.reserve(std::min(limit + 1, std::max(text.capacity() * 2, text.size() + count)));
    }
    text.append(chunk, count);
    if (text.size() > limit) return false;
  }
}

// A large buffer asks for huge pages before the read fills it: one page
// fault per 2 MiB instead of one per 4 KiB. Only advice: nothing changes
// where the system does not follow it.
void advise_huge_pages(char* data, std::size_t length) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  if (length < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + length) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reads the whole file with plain POSIX calls so that every failure keeps its
// errno: opening a directory succeeds, reading it fails with EISDIR. A regular
// file is read with one sized read into a string of its size; one larger than
// the limit is refused before anything is read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t limit) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(os_error_message(errno));

  std::string text;
  struct stat info {};
  if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > limit) return std::unexpected(too_large(limit, std::to_string(size) + " bytes"));
    int error = 0;
    text.resize_and_overwrite(static_cast<std::size_t>(size), [&](char* data, std::size_t length) {
      advise_huge_pages(data, length);
      std::size_t done = 0;
      while (done < length) {
        const ssize_t n = ::read(file.fd, data + done, length - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (n == 0) {
          break;  // the file shrank since fstat
        } else if (errno != EINTR) {
          error = errno;
          break;
        }
      }
      return done;
    });
    if (error != 0) return std::unexpected(os_error_message(error));
  }
  // Whatever is left: everything for a file of unknown size, and normally
  // nothing (one read that returns 0) after a regular file.
  const auto rest = read_rest(file.fd, text, limit);
  if (!rest) return std::unexpected(os_error_message(rest.error()));
  if (!*rest) return std::unexpected(too_large(limit, "more than " + std::to_string(limit) + " bytes"));

  if (!dialsmith_core::text::is_valid_utf8(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace

std::string os_error_message(int error_number) {
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

std::unique_ptr<Runtime> Runtime::build() { return std::unique_ptr<Runtime>(new Runtime()); }

Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// The worker starts with the first job (or a command's request): commands
// that read no file (--version, widgets, docs) never pay for a thread.
std::expected<void, int> Runtime::start_worker() {
  std::lock_guard lock(mutex_);
  if (worker_.joinable()) return {};
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error& error) {
    return std::unexpected(error.code().value());
  }
  return {};
}

void Runtime::enqueue(std::function<void()> job) {
  if (auto started = start_worker(); !started) {
    throw std::system_error(started.error(), std::generic_category(), "starting the worker thread");
  }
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
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

Runtime::Current::Current(Runtime* runtime) : previous(current_runtime) { current_runtime = runtime; }
Runtime::Current::~Current() { current_runtime = previous; }

Runtime* current() { return current_runtime; }

std::expected<void, std::string> start_worker() {
  Runtime* runtime = current();
  if (runtime == nullptr) return {};
  if (auto started = runtime->start_worker(); !started) return std::unexpected(os_error_message(started.error()));
  return {};
}

std::expected<std::string, std::string> read_to_string(const std::filesystem::path& path, std::size_t limit) {
  Runtime* runtime = current();
  if (runtime == nullptr) return read_file(path, limit);
  std::future<std::expected<std::string, std::string>> read;
  try {
    read = runtime->spawn_blocking([path, limit] { return read_file(path, limit); });
  } catch (const std::system_error& error) {
    // The worker thread could not be started.
    return std::unexpected(os_error_message(error.code().value()));
  }
  return read.get();
}

}  // namespace dialsmith::runtime
