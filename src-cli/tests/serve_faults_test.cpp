// The server through faults that come from outside a request: a client that
// waits for leave to send its body (`Expect: 100-continue`), and a watched
// directory that is deleted and made again. The server runs in the test
// process (serve_fixture.h); every wait is bounded.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "serve_client.h"
#include "serve_fixture.h"
#include "subprocess.h"

namespace dialsmith::testing {
namespace {

using namespace std::chrono_literals;

const std::string kBearer = std::string("Bearer ") + TEST_TOKEN;

// Reads from `fd` until `text` has arrived, the peer closes, or `limit` passes.
std::string read_until(int fd, std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string received;
  while (received.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// The head of a PUT that waits for "100 Continue" before its body.
std::string expecting_head(std::uint16_t port, const std::vector<std::pair<std::string, std::string>>& headers,
                           std::size_t body_size) {
  std::string head = "PUT /api/widgets/widget-font-size HTTP/1.1\r\n";
  bool has_host = false;
  for (const auto& [name, value] : headers) {
    has_host = has_host || name == "Host";
    head += name + ": " + value + "\r\n";
  }
  if (!has_host) head += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  head += "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " + std::to_string(body_size) + "\r\n\r\n";
  return head;
}

// A refused client hears the final status before it sends a byte of its
// body, and the file stays as it was; an accepted one hears "100 Continue",
// sends the body and gets the write.
TEST(ServeExpectContinue, AnswersFromTheHead) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t declared_size;  // 0: the size of the real body
    int first_status;           // the first answer's status
  };
  const Case cases[] = {
      {"accepted", {{"Authorization", kBearer}}, 0, 100},
      {"no token", {}, 0, 401},
      {"wrong token", {{"Authorization", "Bearer 0000"}}, 0, 401},
      {"body over the limit", {{"Authorization", kBearer}}, 10 * 1024 * 1024, 413},
      {"foreign host", {{"Authorization", kBearer}, {"Host", "evil.example:80"}}, 0, 403},
      {"foreign origin", {{"Authorization", kBearer}, {"Origin", "http://evil.example"}}, 0, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerUnderTest server(example_text());
    const std::string before = server.file_bytes();
    const std::string body = "{\"value\": 20, \"version\": \"" + server.version() + "\"}";
    const int fd = connect_loopback(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_all(fd, expecting_head(server.port(), c.headers, c.declared_size ? c.declared_size : body.size())));
    const std::string first = read_until(fd, "\r\n\r\n", 5s);
    ASSERT_TRUE(first.starts_with("HTTP/1.1 " + std::to_string(c.first_status) + " ")) << first;
    if (c.first_status == 100) {
      EXPECT_EQ(first, "HTTP/1.1 100 Continue\r\n\r\n");
      ASSERT_TRUE(send_all(fd, body));
      const HttpReply reply = parse_reply(read_until(fd, "\"problems\"", 5s));
      EXPECT_EQ(reply.status, 200);
      EXPECT_NE(server.file_bytes().find("config.font_size = 20\n"), std::string::npos);
    } else {
      // The refusal is the whole answer: the server closes without waiting for the body.
      const std::string rest = read_until(fd, "\x01", 5s);
      EXPECT_EQ(parse_reply(first + rest).status, c.first_status);
      EXPECT_EQ(server.file_bytes(), before);
    }
    ::close(fd);
  }
}

// curl sends `Expect: 100-continue` for larger bodies (here asked for
// outright) and waits a second for the interim answer before it sends anyway:
// with the answer in time it reports "100 Continue" and the write succeeds.
TEST(ServeExpectContinue, Curl) {
  if (::system("curl --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
  ServerUnderTest server(example_text());
  const std::string body = "{\"value\": 21, \"version\": \"" + server.version() + "\"}";
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/widgets/widget-font-size";
  struct Case {
    const char* name;
    std::string token;
    const char* status;
    bool interim;
  };
  const Case cases[] = {
      {"accepted", TEST_TOKEN, "200", true},
      {"refused", "0000", "401", false},
  };
  TempDir scratch("curl");
  const fs::path body_file = scratch.path() / "body.json";
  const fs::path err_file = scratch.path() / "err.txt";
  write_file(body_file, body);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = "curl -sS -v --max-time 10 --expect100-timeout 5 -o /dev/null -w '%{http_code}' -X PUT "
                                "-H 'Authorization: Bearer " + c.token + "' -H 'Expect: 100-continue' "
                                "-H 'Content-Type: application/json' --data-binary @" + body_file.string() + " " + url +
                                " 2>" + err_file.string();
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
      ::pclose(pipe);
    }
    const std::string err = read_file(err_file);
    EXPECT_EQ(out, c.status) << err;
    EXPECT_EQ(err.find("< HTTP/1.1 100 Continue") != std::string::npos, c.interim) << err;
  }
  EXPECT_NE(server.file_bytes().find("config.font_size = 21\n"), std::string::npos);
}

// Waits until the server's state has a version other than `not_this`.
std::string wait_for_version_change(const ServerUnderTest& server, const std::string& not_this) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (server.version() == not_this && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  return server.version();
}

// A dotfile manager or a checkout replaces the whole folder: the page is told
// the file is gone (the unreadable state: version "unreadable", the reason as
// the document's "error"), and once the folder and the file are back the
// server follows the file again, outside edits included.
TEST(ServeWatch, DirectoryDeletedAndMadeAgain) {
  enum class Away { Deleted, MovedAside };
  for (const Away away : {Away::Deleted, Away::MovedAside}) {
    SCOPED_TRACE(away == Away::Deleted ? "deleted" : "moved aside");
    ServerUnderTest server(example_text());
    const std::string original = server.file_bytes();
    EventStream events(server.port(), TEST_TOKEN);
    ASSERT_TRUE(events.wait_for("\"version\": \"" + server.version() + "\"", 5s));

    const fs::path aside = server.dir().string() + ".aside";
    if (away == Away::Deleted) {
      fs::remove_all(server.dir());
    } else {
      fs::rename(server.dir(), aside);
    }
    ASSERT_TRUE(events.wait_for("\"version\": \"unreadable\"", 5s)) << events.received();
    const HttpReply gone = server.get("/api/config");
    EXPECT_EQ(gone.status, 200);
    EXPECT_NE(gone.body.find("\"error\": \"Failed to read configuration file: No such file or directory"),
              std::string::npos)
        << gone.body;

    // The folder comes back empty first, then the file, as a checkout makes them.
    fs::create_directory(server.dir());
    std::this_thread::sleep_for(300ms);
    write_file(server.file(), original);
    const std::string back = wait_for_version_change(server, "unreadable");
    ASSERT_NE(back, "unreadable");
    EXPECT_TRUE(events.wait_for("\"version\": \"" + back + "\"", 5s)) << events.received();

    // Watched again: an editor's save is seen.
    std::string edited = original;
    edited.replace(edited.find("config.font_size = 13"), 21, "config.font_size = 17");
    replace_file(server.file(), edited);
    const std::string after_edit = wait_for_version_change(server, back);
    ASSERT_NE(after_edit, back);
    EXPECT_TRUE(events.wait_for("\"version\": \"" + after_edit + "\"", 5s)) << events.received();
    EXPECT_EQ(widget_value(server.get("/api/config").body, "widget-font-size"), 17);
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  }
}

}  // namespace
}  // namespace dialsmith::testing
