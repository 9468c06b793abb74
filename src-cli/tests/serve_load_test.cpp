// Many clients writing at once, on loopback, bounded in count and time:
// 8 clients × 200 writes to two widgets of a copy of the example. Every
// answer is 200, 409 or 422; the file ends as valid Lua holding the values of
// the last acknowledged write; no temporary file is left beside it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/inspect/inspect.h"
#include "serve_fixture.h"

namespace dialsmith::testing {
namespace {

constexpr int kClients = 8;
constexpr int kWritesPerClient = 200;
constexpr auto kTimeLimit = std::chrono::seconds(120);  // a bound on the run, not a measure of speed

TEST(ServeLoad, EightClientsWritingTwoWidgets) {
  ServerUnderTest server(example_text());
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;

  std::mutex mutex;
  std::map<int, int> statuses;
  // Documents of the acknowledged writes, by their version.
  std::map<std::string, std::string> acknowledged;

  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&, client] {
      std::string version = server.version();
      for (int i = 0; i < kWritesPerClient && std::chrono::steady_clock::now() < deadline; ++i) {
        // Two widgets; now and then a value the slider refuses (over its maximum of 32).
        const bool size = (client + i) % 2 == 0;
        nlohmann::json value;
        if (size) {
          value = i % 17 == 0 ? 99 : 8 + (client * 7 + i) % 25;
        } else {
          value = 0.8 + 0.05 * ((client * 3 + i) % 25);
        }
        const HttpReply reply =
            server.put(size ? "widget-font-size" : "widget-line-height", {{"value", value}, {"version", version}});
        std::lock_guard lock(mutex);
        ++statuses[reply.status];
        if (reply.status == 200) acknowledged[document_version(reply.body)] = reply.body;
        if (reply.status == 200 || reply.status == 409) version = document_version(reply.body);
      }
    });
  }
  for (std::thread& client : clients) client.join();

  int answers = 0;
  for (const auto& [status, count] : statuses) {
    EXPECT_TRUE(status == 200 || status == 409 || status == 422) << status << " × " << count;
    answers += count;
  }
  EXPECT_EQ(answers, kClients * kWritesPerClient);
  EXPECT_GT(statuses[200], 0);
  EXPECT_GT(statuses[422], 0);

  const std::string file = server.file_bytes();
  EXPECT_EQ(dialsmith_core::lua::lua_compile_error(file), std::nullopt);
  // The file is the state of one acknowledged write (the last: writes happen
  // one at a time, each on the version the previous one left), and holds
  // both of its values.
  const std::string version = dialsmith_core::inspect::content_version(file);
  ASSERT_TRUE(acknowledged.contains(version));
  const std::string& last = acknowledged[version];
  const std::string now = dialsmith_core::inspect::inspect_document(file, {.file = "wezterm.lua", .version = version});
  EXPECT_EQ(widget_value(now, "widget-font-size"), widget_value(last, "widget-font-size"));
  EXPECT_EQ(widget_value(now, "widget-line-height"), widget_value(last, "widget-line-height"));
  EXPECT_EQ(server.version(), version);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(server.dir())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"wezterm.lua"});
}

}  // namespace
}  // namespace dialsmith::testing
