// Writers racing each other on one file for a few seconds: page clients of a
// `dialsmith serve` process (PUT /api/widgets/{id}), `dialsmith set`
// processes, and an editor that saves by rename or rewrites in place. Every
// writer sets the same colour, each to a value of its own, so the end state
// says which write won.
//
// At the end: the file compiles; the colour it holds is that of a write that
// was still under way when the last acknowledged write began (a write the
// server answered 200 or `set` reported as done is never lost to an earlier
// one; the editor's saves count as writes of the colour they read); no
// temporary file is left; the server answers and its event stream reported
// the file's final version. Loopback only, bounded in count and time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/lua/compile_check.h"
#include "serve_client.h"
#include "serve_fixture.h"
#include "serve_process.h"
#include "subprocess.h"
#include "test_files.h"

namespace dialsmith::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRunFor = 3s;
// A slow machine (sanitizers, two cores) can see every page write of the
// racing phase lose to the editor's saves; the page and `set` writers go on
// after it until each has one acknowledged write, the editor quiet by then.
constexpr auto kGrace = 15s;
constexpr int kMaxPerWriter = 150;

struct Write {
  std::string value;  // "#rrggbb"
  Clock::time_point start;
  Clock::time_point end;
  std::string who;
};

class Ledger {
 public:
  void add(Write write) {
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(write));
  }
  std::vector<Write> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Write> writes_;
};

std::string colour(int writer, int n) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%04x", writer & 0xff, n & 0xffff);
  return text;
}

// The colour assigned in a configuration text ("" when there is none).
std::string background_in(const std::string& text) {
  const std::string key = "config.colors.background = \"";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  return text.substr(at + key.size(), 7);
}

TEST(ServeRace, WritersRacing) {
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  const std::string original = example_text();
  write_file(file, original);
  Served served(file);
  ASSERT_NE(served.port, 0);
  served.process.drain();  // a log line per write
  EventStream events(served.port, served.token);

  Ledger ledger;
  const Clock::time_point begin = Clock::now();
  ledger.add({background_in(original), begin, begin, "initial"});
  const Clock::time_point stop_at = begin + kRunFor;
  const Clock::time_point hard_stop = stop_at + kGrace;
  std::atomic<int> page_done{0};
  std::atomic<int> set_done{0};
  std::atomic<int> editor_saves{0};
  const auto keep_going = [&](const std::atomic<int>& done) {
    const Clock::time_point now = Clock::now();
    return now < stop_at || (done.load() == 0 && now < hard_stop);
  };

  std::vector<std::thread> writers;
  for (int client = 1; client <= 3; ++client) {
    writers.emplace_back([&, client] {
      for (int n = 0; n < kMaxPerWriter && keep_going(page_done); ++n) {
        const std::string value = colour(client, n);
        const Clock::time_point start = Clock::now();
        const std::string version = served.version();
        const HttpReply reply = served.put("widget-colors-background", "\"" + value + "\"", version);
        if (reply.status == 200) {
          ledger.add({value, start, Clock::now(), "page " + std::to_string(client)});
          ++page_done;
        } else {
          // Stale, or a file the editor had just emptied to rewrite it (no
          // markers, no widget): refusals, never a failure of the server.
          EXPECT_TRUE(reply.status == 409 || reply.status == 404 || reply.status == 422)
              << reply.status << " " << reply.body;
        }
      }
    });
  }
  for (int setter = 11; setter <= 12; ++setter) {
    writers.emplace_back([&, setter] {
      for (int n = 0; n < kMaxPerWriter / 3 && keep_going(set_done); ++n) {
        const std::string value = colour(setter, n);
        const Clock::time_point start = Clock::now();
        const RunResult result = run_dialsmith({"set", file.string(), "config.colors.background=" + value});
        if (result.status == 0) {
          ledger.add({value, start, Clock::now(), "set " + std::to_string(setter)});
          ++set_done;
        }
      }
    });
  }
  // The editor changes the font size (to a value of each save's own, so no
  // two texts are alike) and keeps the colour it read, saving
  // by rename and in place in turn.
  writers.emplace_back([&] {
    for (int n = 0; n < kMaxPerWriter && Clock::now() < stop_at; ++n) {
      const Clock::time_point start = Clock::now();
      std::string text = read_file(file);
      const std::size_t at = text.find("config.font_size = ");
      if (at == std::string::npos) continue;
      const std::size_t end = text.find('\n', at);
      text.replace(at, end - at, "config.font_size = " + std::to_string(1000 + n));
      if (n % 2 == 0) {
        replace_file(file, text);
      } else {
        write_file(file, text);
      }
      ledger.add({background_in(text), start, Clock::now(), "editor"});
      ++editor_saves;
      std::this_thread::sleep_for(20ms);
    }
  });
  for (std::thread& writer : writers) writer.join();

  const std::string final_text = read_file(file);
  EXPECT_FALSE(dialsmith_core::lua::lua_compile_error(final_text).has_value()) << final_text;
  EXPECT_EQ(dir.names(), std::vector<std::string>{"wezterm.lua"});

  // The colour in the file is that of a write that ended after every
  // acknowledged write had begun.
  const std::vector<Write> writes = ledger.writes();
  Clock::time_point last_start = begin;
  for (const Write& write : writes) last_start = std::max(last_start, write.start);
  const std::string final_colour = background_in(final_text);
  bool explained = false;
  for (const Write& write : writes) explained = explained || (write.value == final_colour && write.end >= last_start);
  EXPECT_TRUE(explained) << "the file holds " << final_colour << ", which no write still under way at the last "
                         << "acknowledged write's start had set";
  EXPECT_GT(page_done.load(), 0);
  EXPECT_GT(set_done.load(), 0);
  EXPECT_GT(editor_saves.load(), 0);

  // The server follows: it answers and announced the final version.
  const std::string final_version = dialsmith_core::inspect::content_version(final_text);
  EXPECT_TRUE(events.wait_for("\"version\": \"" + final_version + "\"", 5s))
      << "final version " << final_version << " not announced";
  const HttpReply config = served.get("/api/config");
  EXPECT_EQ(config.status, 200);
  EXPECT_EQ(document_version(config.body), final_version);
  std::printf("page writes %d, set writes %d, editor saves %d\n", page_done.load(), set_done.load(),
              editor_saves.load());
}

}  // namespace
}  // namespace dialsmith::testing
