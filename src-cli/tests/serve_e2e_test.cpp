// `dialsmith serve` as a process: it prints the address with its token,
// answers on it, logs each write as it happens, and ends with status 0 on
// SIGTERM; a port in use or a bad address ends it with status 1 and a message.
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
#include "subprocess.h"

namespace dialsmith::testing {
namespace {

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

  void signal(int number) { ::kill(pid_, number); }

  // Waits for the end; the exit status, or -1 when a signal ended it.
  int finish() {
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
};

const std::regex kAddress(R"(Serving \S+ at (http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))\n)");

TEST(ServeProcess, ServesLogsAndStopsOnSigterm) {
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, example_text());
  ServeProcess serve({"serve", file.string(), "--port", "0"});
  const std::string url = serve.wait_for(kAddress, std::chrono::seconds(30));
  ASSERT_FALSE(url.empty()) << serve.out();
  std::smatch parts;
  ASSERT_TRUE(std::regex_search(serve.out(), parts, kAddress));
  const auto port = static_cast<std::uint16_t>(std::stoi(parts[2].str()));
  const std::string bearer = "Bearer " + parts[3].str();

  const HttpReply config = http_request(port, "GET", "/api/config", {{"Authorization", bearer}});
  ASSERT_EQ(config.status, 200);
  const HttpReply write = http_request(port, "PUT", "/api/widgets/widget-font-size", {{"Authorization", bearer}},
                                       "{\"value\": 14, \"version\": \"" + document_version(config.body) + "\"}");
  EXPECT_EQ(write.status, 200) << write.body;
  // The log line reaches standard output while the server still runs.
  EXPECT_FALSE(serve.wait_for(std::regex(R"(INFO dialsmith::serve: config\.font_size: 13 → 14\n)"),
                              std::chrono::seconds(10))
                   .empty())
      << serve.out();
  const HttpReply refused = http_request(port, "PUT", "/api/widgets/widget-font-size", {{"Authorization", bearer}},
                                         "{\"value\": 99, \"version\": \"" + document_version(write.body) + "\"}");
  EXPECT_EQ(refused.status, 422);
  EXPECT_FALSE(serve.wait_for(std::regex(R"( WARN dialsmith::serve: config\.font_size: 99 refused: )"),
                              std::chrono::seconds(10))
                   .empty())
      << serve.out();

  serve.signal(SIGTERM);
  EXPECT_EQ(serve.finish(), 0) << serve.err();
  EXPECT_EQ(serve.err(), "");
  EXPECT_NE(read_file(file).find("config.font_size = 14"), std::string::npos);
}

// --open hands the address, as one argument and without a shell, to the
// xdg-open found on PATH; a missing opener is a warning, not an error.
TEST(ServeProcess, OpenHandsTheAddressToTheOpener) {
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, example_text());
  fs::create_directory(dir.path() / "bin");
  fs::create_directory(dir.path() / "empty");
  const fs::path opened = dir.path() / "opened";
  write_file(dir.path() / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + opened.string() + ".part'\nmv '" +
                                                  opened.string() + ".part' '" + opened.string() + "'\n");
  fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);

  {
    ServeProcess serve({"serve", file.string(), "--port", "0", "--open"},
                       {"NO_COLOR=1", "PATH=" + (dir.path() / "bin").string() + ":/usr/bin:/bin"});
    const std::string url = serve.wait_for(kAddress, std::chrono::seconds(30));
    ASSERT_FALSE(url.empty()) << serve.out();
    for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(opened), url + "|");
    serve.signal(SIGTERM);
    EXPECT_EQ(serve.finish(), 0);
  }
  {
    ServeProcess serve({"serve", file.string(), "--port", "0", "--open"},
                       {"NO_COLOR=1", "PATH=" + (dir.path() / "empty").string()});
    EXPECT_FALSE(serve.wait_for(std::regex(R"( WARN dialsmith::serve: could not open a browser \(xdg-open: No such file or directory \(os error 2\)\); open the address yourself\n)"),
                                std::chrono::seconds(30))
                     .empty())
        << serve.out();
    serve.signal(SIGTERM);
    EXPECT_EQ(serve.finish(), 0);
  }
}

TEST(ServeProcess, StartErrors) {
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, example_text());

  // A port someone else listens on.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"port in use", {"serve", file.string(), "--port", port},
       "Error: Failed to start the server\n\nCaused by:\n    port " + port +
           " on 127.0.0.1 is already in use; choose another with --port N, or --port 0 for any free port\n"},
      {"not an address", {"serve", file.string(), "--port", "0", "--host", "my-laptop"},
       "Error: Failed to start the server\n\nCaused by:\n    cannot listen on my-laptop:0: not an IP address "
       "(--host takes an IP address of this machine, or localhost)\n"},
      {"missing file", {"serve", (dir.path() / "none.lua").string(), "--port", "0"},
       "Error: Failed to read configuration file\n\nCaused by:\n    No such file or directory (os error 2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_dialsmith(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  ::close(taken);
}

}  // namespace
}  // namespace dialsmith::testing
