/*
 * Sends all standard output through one stdio stream guarded by one mutex, so writes from any
 * thread keep their order. Each write clears errno first and records the first failure in
 * first_error. flush_each_write switches to flushing after every write. finish does the last flush
 * and turns the first failure into a status, with EPIPE reported as BrokenPipe.
 */
#include "app/output.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace dialsmith::output {
namespace {

// Log lines may in principle come from another thread; writes are serialised.
std::mutex& stream_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Only the first failure is kept; later ones do not overwrite it.
int first_error = 0;
bool flush_at_once = false;  // guarded by stream_mutex()

void remember_failure() {
  // errno was cleared before the call, so 0 here means a failure that set no error number; EIO is
  // recorded then.
  if (first_error == 0) first_error = errno != 0 ? errno : EIO;
}

// Called with the stream's mutex held, after each write.
void flush_if_live() {
  if (!flush_at_once) return;
  errno = 0;
  if (std::fflush(stdout) != 0) remember_failure();
}

}  // namespace

void write(std::string_view text) {
  if (text.empty()) return;
  std::lock_guard lock(stream_mutex());
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) remember_failure();
  flush_if_live();
}

void line(std::string_view text) {
  std::lock_guard lock(stream_mutex());
  errno = 0;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) remember_failure();
  errno = 0;
  if (std::fputc('\n', stdout) == EOF) remember_failure();
  flush_if_live();
}

void flush_each_write() {
  std::lock_guard lock(stream_mutex());
  flush_at_once = true;
  flush_if_live();
}

FlushResult finish() {
  std::lock_guard lock(stream_mutex());
  errno = 0;
  if (std::fflush(stdout) != 0) remember_failure();
  // ferror catches failures the stream flagged but no return value showed.
  if (first_error == 0 && std::ferror(stdout)) first_error = EIO;
  if (first_error == 0) return {};
  if (first_error == EPIPE) return {FlushStatus::BrokenPipe, EPIPE};
  return {FlushStatus::Failed, first_error};
}

}  // namespace dialsmith::output
