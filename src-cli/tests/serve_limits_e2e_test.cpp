// `dialsmith serve` as a process at the edges of its resources: a request
// that runs out of memory, a disk that fills up or turns read-only, and a
// configuration at the size limit. In each the server answers, leaves the
// file as it was when a write fails, and goes on. Loopback only, every wait
// bounded.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "serve_client.h"
#include "serve_fixture.h"
#include "serve_process.h"
#include "test_files.h"

namespace dialsmith::testing {
namespace {

using namespace std::chrono_literals;
constexpr std::size_t kMiB = 1024 * 1024;

// A field of /proc/PID/status in bytes ("VmHWM", "VmSize"), or 0.
std::size_t proc_status_bytes(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// The example configuration followed by a comment of `size` bytes in lines
// of 80, as a large generated file might carry.
std::string padded_example(std::size_t size) {
  std::string text = example_text();
  const std::string line = "-- " + std::string(76, 'x') + "\n";
  text.reserve(text.size() + size + line.size());
  while (text.size() < size) text += line;
  return text;
}

// A write that needs more memory than the process may have answers 500,
// changes nothing, and the server goes on; so does a reload of another
// program's save: once memory is there again, the save is read and a write
// succeeds. The limit is set on the running server (prlimit) 8 MiB above
// what it holds, far less than a 40 MiB file's new copy needs unless malloc
// kept enough free room from earlier work.
TEST(ServeLimits, OutOfMemoryAnswers500AndServes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so RLIMIT_AS cannot limit the "
                  "executable; this case runs in a build without sanitizers (the dev preset)";
#endif
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  write_file(file, padded_example(40 * kMiB));
  const std::string before = read_file(file);
  Served served(file);
  ASSERT_NE(served.port, 0);
  const std::string version = served.version();
  ASSERT_FALSE(version.empty());

  // Only the soft limit: raising a hard limit again takes a privilege.
  const pid_t pid = served.process.pid();
  rlimit original{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_AS, nullptr, &original), 0);
  const rlimit limited{proc_status_bytes(pid, "VmSize") + 8 * kMiB, original.rlim_max};
  ASSERT_EQ(::prlimit(pid, RLIMIT_AS, &limited, nullptr), 0);
  // Whether this write finds room depends on what malloc kept from earlier
  // ones; either way the answer is whole and true to the file.
  const HttpReply starved = served.put("widget-font-size", "20", version);
  if (starved.status == 500) {
    EXPECT_NE(starved.body.find("out of memory"), std::string::npos) << starved.body;
    EXPECT_TRUE(read_file(file) == before) << "the file changed";
  } else {
    EXPECT_EQ(starved.status, 200) << starved.body;
    std::printf("the write under the limit found room\n");
  }
  // Another program's save cannot be read in either: the watcher's thread
  // survives that too and reads it once there is room.
  std::string edited = read_file(file);
  const std::size_t size_at = edited.find("config.font_size = ");
  edited.replace(size_at, edited.find('\n', size_at) - size_at, "config.font_size = 15");
  replace_file(file, edited);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(::kill(pid, 0), 0) << "the server ended";
  EXPECT_EQ(served.get("/api/config").status, 200);

  ASSERT_EQ(::prlimit(pid, RLIMIT_AS, &original, nullptr), 0);
  nlohmann::json value;
  for (int i = 0; i < 50 && value != 15; ++i) {
    std::this_thread::sleep_for(100ms);
    value = widget_value(served.get("/api/config").body, "widget-font-size");
  }
  EXPECT_EQ(value, 15);
  const HttpReply written = served.put("widget-font-size", "20", served.version());
  EXPECT_EQ(written.status, 200) << written.body;
  EXPECT_NE(read_file(file).find("config.font_size = 20\n"), std::string::npos);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"wezterm.lua"});
}

// A small tmpfs of its own, unmounted at the end; mounted() is false where
// mounting is not allowed (a CI container).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    mounted_ = std::system(("mount -t tmpfs -o size=64k dialsmith-test " + where_.string() + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) [[maybe_unused]] const int ignored = std::system(("umount -l " + where_.string()).c_str());
  }
  bool mounted() const { return mounted_; }
  bool remount(const char* mode) const {
    return std::system(("mount -o remount," + std::string(mode) + " " + where_.string()).c_str()) == 0;
  }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// Fills the file system of `path` to the last byte.
void fill(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const std::string block(4096, 'f');
  for (int i = 0; i < 1024 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.close();
  std::ofstream tail(path, std::ios::binary | std::ios::app);
  for (int i = 0; i < 4096 && tail; ++i) tail.put('f');
}

// A disk that fills up or turns read-only while serving: the write fails with
// the system's reason as a 500, the file is untouched and no temporary file
// is left; the next write after space returns works.
TEST(ServeLimits, FullOrReadOnlyDisk) {
  TempDir dir;
  SmallDisk disk(dir.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (mount -t tmpfs needs privileges)";
  const fs::path file = dir.path() / "disk" / "wezterm.lua";
  write_file(file, example_text());
  Served served(file);
  ASSERT_NE(served.port, 0);

  struct Case {
    const char* name;
    std::function<void()> break_disk;
    std::function<void()> mend_disk;
    const char* reason;
  };
  const fs::path filler = dir.path() / "disk" / "filler";
  const Case cases[] = {
      {"full", [&] { fill(filler); }, [&] { fs::remove(filler); }, "No space left on device"},
      {"read-only", [&] { ASSERT_TRUE(disk.remount("ro")); }, [&] { ASSERT_TRUE(disk.remount("rw")); },
       "Read-only file system"},
  };
  int size = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = read_file(file);
    const std::string version = served.version();
    c.break_disk();
    const HttpReply failed = served.put("widget-font-size", std::to_string(++size), version);
    EXPECT_EQ(failed.status, 500) << failed.body;
    EXPECT_NE(failed.body.find(c.reason), std::string::npos) << failed.body;
    EXPECT_EQ(read_file(file), before);
    c.mend_disk();
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      EXPECT_EQ(entry.path().filename(), "wezterm.lua") << "left behind";
    }
    const HttpReply written = served.put("widget-font-size", std::to_string(size), served.version());
    EXPECT_EQ(written.status, 200) << written.body;
    EXPECT_NE(read_file(file).find("config.font_size = " + std::to_string(size) + "\n"), std::string::npos);
  }
}

// A configuration just under the 64 MiB limit: the page loads, a write
// works and is announced, and the server's peak memory stays within four
// times the file.
TEST(ServeLimits, HugeConfiguration) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a 63 MiB file takes too long under AddressSanitizer, whose shadow memory also says nothing "
                  "of the server's; this case runs in the dev build (make test-oom)";
#endif
  TempDir dir;
  const fs::path file = dir.path() / "wezterm.lua";
  const std::string text = padded_example(63 * kMiB);
  write_file(file, text);
  Served served(file);
  ASSERT_NE(served.port, 0);
  EventStream events(served.port, served.token);
  const HttpReply config = served.get("/api/config");
  ASSERT_EQ(config.status, 200);
  const std::string version = document_version(config.body);
  ASSERT_TRUE(events.wait_for("\"version\": \"" + version + "\"", 30s));

  const HttpReply written = served.put("widget-font-size", "19", version);
  ASSERT_EQ(written.status, 200) << written.body.substr(0, 200);
  const std::string after = document_version(written.body);
  EXPECT_TRUE(events.wait_for("\"version\": \"" + after + "\"", 30s));
  EXPECT_NE(read_file(file).find("config.font_size = 19\n"), std::string::npos);

  const std::size_t peak = proc_status_bytes(served.process.pid(), "VmHWM");
  EXPECT_LE(peak, 4 * text.size()) << "peak resident memory " << peak / kMiB << " MiB for a " << text.size() / kMiB
                                   << " MiB file";
}

}  // namespace
}  // namespace dialsmith::testing
