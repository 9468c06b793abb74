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
#include "serve_process.h"
#include "subprocess.h"

namespace dialsmith::testing {
namespace {

const std::regex kAddress(R"(Serving \S+ at (http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))\n)");

TEST(ServeProcess, ServesLogsAndStopsOnSigterm) {
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, example_text());
  // With "--port 0" the port is not known in advance, so it is read from the printed address
  // below.
  ServeProcess serve({"serve", file.string(), "--port", "0"});
  const std::string url = serve.wait_for(kAddress, std::chrono::seconds(30));
  ASSERT_FALSE(url.empty()) << serve.out();
  std::smatch parts;
  // The address line is searched again in the whole output so that the port and bearer token can
  // be taken from its groups.
  ASSERT_TRUE(std::regex_search(serve.out(), parts, kAddress));
  const auto port = static_cast<std::uint16_t>(std::stoi(parts[2].str()));
  const std::string bearer = "Bearer " + parts[3].str();

  const HttpReply config = http_request(port, "GET", "/api/config", {{"Authorization", bearer}});
  ASSERT_EQ(config.status, 200);
  // The write must carry the version from the config just read.
  const HttpReply write = http_request(port, "PUT", "/api/widgets/widget-font-size", {{"Authorization", bearer}},
                                       "{\"value\": 14, \"version\": \"" + document_version(config.body) + "\"}");
  EXPECT_EQ(write.status, 200) << write.body;
  // The log line reaches standard output while the server still runs.
  EXPECT_FALSE(serve.wait_for(std::regex(R"(INFO dialsmith::serve: config\.font_size: 13 → 14\n)"),
                              std::chrono::seconds(10))
                   .empty())
      << serve.out();
  // The version now comes from the write's answer, because the accepted write changed it; a value
  // of 99 is expected to be refused with 422 and logged as a warning.
  const HttpReply refused = http_request(port, "PUT", "/api/widgets/widget-font-size", {{"Authorization", bearer}},
                                         "{\"value\": 99, \"version\": \"" + document_version(write.body) + "\"}");
  EXPECT_EQ(refused.status, 422);
  EXPECT_FALSE(serve.wait_for(std::regex(R"( WARN dialsmith::serve: config\.font_size: 99 refused: )"),
                              std::chrono::seconds(10))
                   .empty())
      << serve.out();

  // After SIGTERM the process must exit 0 with nothing on stderr, and the file on disk must hold
  // the accepted 14, not the refused 99.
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
  // The fake opener writes its arguments, each followed by "|", to a ".part" file and then renames
  // it. The file therefore appears only when complete, so the read at 273 never sees half a write.
  // One argument gives "url|"; a split address would give more bars.
  write_file(dir.path() / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + opened.string() + ".part'\nmv '" +
                                                  opened.string() + ".part' '" + opened.string() + "'\n");
  // owner_all includes the execute bit, without which the script could not be run as an opener.
  fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);

  {
    // The fake bin directory comes first on PATH, so its xdg-open is found before any real one.
    ServeProcess serve({"serve", file.string(), "--port", "0", "--open"},
                       {"NO_COLOR=1", "PATH=" + (dir.path() / "bin").string() + ":/usr/bin:/bin"});
    const std::string url = serve.wait_for(kAddress, std::chrono::seconds(30));
    ASSERT_FALSE(url.empty()) << serve.out();
    // Polls for at most 200 × 50 ms, that is 10 seconds.
    for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(opened), url + "|");
    serve.signal(SIGTERM);
    EXPECT_EQ(serve.finish(), 0);
  }
  {
    // PATH holds only an empty directory, so no opener exists. The server must log the warning and
    // still exit 0 on SIGTERM.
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
  // Each case must end with status 1, nothing on stdout, and exactly this text on stderr.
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
