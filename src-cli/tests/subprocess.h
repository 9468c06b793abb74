// Runs the built `dialsmith` executable for end-to-end tests: a controlled
// environment (only the variables a test names), standard input from
// /dev/null, and standard output and error captured exactly.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dialsmith::testing {

struct Env {
  std::string name;
  std::string value;
};

enum class StdoutTarget {
  Pipe,          // captured
  DevFull,       // every write fails with ENOSPC
  ClosedPipe,    // a pipe whose reader is gone before the child writes
  Terminal,      // a pseudo-terminal; what the child writes is captured
};

struct RunOptions {
  std::vector<std::string> args;
  std::vector<Env> env;
  StdoutTarget stdout_target = StdoutTarget::Pipe;
  bool ignore_sigpipe = false;  // the child starts with SIGPIPE ignored
  // The child is killed (SIGKILL) when it has not ended by then; 0: no deadline.
  std::chrono::milliseconds timeout{0};
  // The child's RLIMIT_AS (virtual memory), set in the child before it starts
  // the executable; 0: no limit.
  rlim_t address_space_limit = 0;
  // The child's RLIMIT_STACK, which is also the size of each new thread's
  // stack; 0: unchanged. Only with an address-space limit.
  rlim_t stack_limit = 0;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;       // exit status, or -1 when ended by a signal
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;  // killed at the deadline
};

namespace detail {

inline void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

// Reads both descriptors to their end without letting either pipe fill up.
// With a deadline, the child `pid` is killed when it passes; returns whether it was.
inline bool drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t pid = 0,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds{0}) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool killed = false;
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  int open_count = 0;
  for (auto& fd : fds) open_count += fd.fd >= 0 ? 1 : 0;
  char buffer[8192];
  while (open_count > 0) {
    int wait_ms = -1;
    if (timeout.count() > 0 && !killed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ::kill(pid, SIGKILL);  // the pipes close when it is gone
        killed = true;
      } else {
        wait_ms = static_cast<int>(left.count());
      }
    }
    const int ready = ::poll(fds.data(), fds.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      check(false, "poll");
    }
    if (ready == 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file; a pseudo-terminal reports EIO once the child is gone.
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return killed;
}

// Starts the child with fork and exec, setting its RLIMIT_AS (and
// RLIMIT_STACK) in between (posix_spawn has no way to set a limit). Only
// system calls run in the child.
inline pid_t fork_with_limit(char* const* argv, char* const* envp, int child_stdout, int child_stderr,
                             rlim_t address_space_limit, rlim_t stack_limit, bool ignore_sigpipe) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null_in = ::open("/dev/null", O_RDONLY);
  if (null_in < 0 || ::dup2(null_in, 0) < 0 || ::dup2(child_stdout, 1) < 0 || ::dup2(child_stderr, 2) < 0) _exit(127);
  if (ignore_sigpipe) ::signal(SIGPIPE, SIG_IGN);
  const rlimit limit{address_space_limit, address_space_limit};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  const rlimit stack{stack_limit, stack_limit};
  if (stack_limit != 0 && ::setrlimit(RLIMIT_STACK, &stack) != 0) _exit(127);
  ::execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace detail

inline RunResult run_dialsmith(const RunOptions& options) {
  using detail::check;
  std::vector<std::string> argv_storage{DIALSMITH_EXE};
  argv_storage.insert(argv_storage.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_storage;
  for (const auto& [name, value] : options.env) env_storage.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : env_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  check(::pipe2(err_pipe, O_CLOEXEC) == 0, "pipe2");
  int child_stdout = -1;  // the descriptor the child gets as fd 1
  int read_out = -1;      // our end, when we capture
  switch (options.stdout_target) {
    case StdoutTarget::Pipe:
    case StdoutTarget::ClosedPipe:
      check(::pipe2(out_pipe, O_CLOEXEC) == 0, "pipe2");
      child_stdout = out_pipe[1];
      read_out = out_pipe[0];
      if (options.stdout_target == StdoutTarget::ClosedPipe) {
        ::close(read_out);
        read_out = -1;
      }
      break;
    case StdoutTarget::DevFull:
      child_stdout = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      check(child_stdout >= 0, "open /dev/full");
      break;
    case StdoutTarget::Terminal: {
      read_out = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      check(read_out >= 0 && ::grantpt(read_out) == 0 && ::unlockpt(read_out) == 0, "posix_openpt");
      child_stdout = ::open(::ptsname(read_out), O_RDWR | O_NOCTTY | O_CLOEXEC);
      check(child_stdout >= 0, "open pts");
      break;
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, child_stdout, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  struct sigaction previous {};
  if (options.ignore_sigpipe) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
  }
  pid_t pid = 0;
  int spawned = 0;
  if (options.address_space_limit != 0) {
    pid = detail::fork_with_limit(argv.data(), envp.data(), child_stdout, err_pipe[1], options.address_space_limit,
                                  options.stack_limit, options.ignore_sigpipe);
    spawned = pid < 0 ? errno : 0;
  } else {
    spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  }
  if (options.ignore_sigpipe) ::sigaction(SIGPIPE, &previous, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(child_stdout);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    errno = spawned;
    check(false, "posix_spawn");
  }

  RunResult result;
  result.timed_out = detail::drain(read_out, err_pipe[0], result.out, result.err, pid, options.timeout);
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
  }
  return result;
}

// The usual case: arguments and environment, output captured.
inline RunResult run_dialsmith(std::vector<std::string> args, std::vector<Env> env = {{"NO_COLOR", "1"}}) {
  return run_dialsmith(RunOptions{.args = std::move(args), .env = std::move(env)});
}

inline std::string fixture(const std::string& name) { return std::string(DIALSMITH_FIXTURES) + "/" + name; }
inline std::string example(const std::string& name) { return std::string(DIALSMITH_EXAMPLES) + "/" + name; }

}  // namespace dialsmith::testing
