// Runs the built `dialsmith` executable for end-to-end tests: a controlled
// environment (only the variables a test names), standard input from
// /dev/null, and standard output and error captured exactly.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;       // exit status, or -1 when ended by a signal
  int signal = 0;        // the signal that ended it, if any
};

namespace detail {

inline void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

// Reads both descriptors to their end without letting either pipe fill up.
inline void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  int open_count = 0;
  for (auto& fd : fds) open_count += fd.fd >= 0 ? 1 : 0;
  char buffer[8192];
  while (open_count > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      check(false, "poll");
    }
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
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  if (options.ignore_sigpipe) ::sigaction(SIGPIPE, &previous, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(child_stdout);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    errno = spawned;
    check(false, "posix_spawn");
  }

  RunResult result;
  detail::drain(read_out, err_pipe[0], result.out, result.err);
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
