// A `dialsmith serve` process for the end-to-end tests: started with
// posix_spawn, its standard output read as it comes, killed if a test leaves
// it running.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "serve_client.h"
#include "serve_fixture.h"

namespace dialsmith::testing {

// A running `dialsmith serve`, its standard output read as it comes.
class ServeProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args, std::vector<std::string> env = {"NO_COLOR=1"}) {
    args.insert(args.begin(), DIALSMITH_EXE);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int out[2];
    int err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }

  // Reads standard output until `pattern` matches (its first group) or the wait ends.
  std::string wait_for(const std::regex& pattern, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::smatch match;
    while (!std::regex_search(out_text_, match, pattern)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd ready{out_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) return {};
      out_text_.append(buffer, static_cast<std::size_t>(got));
    }
    return match.size() > 1 ? match[1].str() : match[0].str();
  }

  // Reads standard output in the background from now on and drops it: a
  // server that logs a line per write would otherwise fill the pipe and
  // block. wait_for and out() see nothing more afterwards.
  void drain() {
    drainer_ = std::thread([fd = out_] {
      char buffer[4096];
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
    });
  }

  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }

  // Waits for the end; the exit status, or -1 when a signal ended it.
  int finish() {
    if (drainer_.joinable()) drainer_.join();
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(out_, buffer, sizeof buffer)) > 0) out_text_.append(buffer, static_cast<std::size_t>(got));
    while ((got = ::read(err_, buffer, sizeof buffer)) > 0) err_text_.append(buffer, static_cast<std::size_t>(got));
    ::close(out_);
    ::close(err_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
  std::string err_text_;
  std::thread drainer_;
};

inline const std::regex kServedAddress(R"(Serving \S+ at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32})\n)");

// A served file: the process, its port and its bearer header.
struct Served {
  explicit Served(const fs::path& file) : process({"serve", file.string(), "--port", "0"}) {
    std::smatch parts;
    if (process.wait_for(kServedAddress, std::chrono::seconds(60)).empty() ||
        !std::regex_search(process.out(), parts, kServedAddress)) {
      ADD_FAILURE() << "no address: " << process.out();
      return;
    }
    port = static_cast<std::uint16_t>(std::stoi(parts[1].str()));
    token = parts[2].str();
    bearer = "Bearer " + token;
  }
  HttpReply get(const std::string& target) const { return http_request(port, "GET", target, {{"Authorization", bearer}}); }
  HttpReply put(const std::string& id, const std::string& value_json, const std::string& version) const {
    return http_request(port, "PUT", "/api/widgets/" + id, {{"Authorization", bearer}},
                        "{\"value\": " + value_json + ", \"version\": \"" + version + "\"}");
  }
  std::string version() const { return document_version(get("/api/config").body); }

  ServeProcess process;
  std::uint16_t port = 0;
  std::string token;
  std::string bearer;
};

}  // namespace dialsmith::testing
