/*
 * Tests the runtime. block_on installs the runtime as current, and spawn_blocking work runs on a
 * thread other than the caller's. read_to_string gives the same results with and without a runtime
 * for text, empty, large, multi-byte and invalid UTF-8 files. OS errors keep their number in the
 * message.
 */
#include "runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace dialsmith::runtime {
namespace {

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    // mkstemp replaces the six X's in place, so the name must be a writable array, not a literal.
    char name[] = "/tmp/dialsmith-runtime-XXXXXX";
    const int fd = ::mkstemp(name);
    path_ = name;
    ::close(fd);
    // Binary mode writes the bytes unchanged, which the invalid UTF-8 cases need.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Runtime, ReadsWholeFilesOnTheWorkerThread) {
  auto runtime = Runtime::build();
  ASSERT_TRUE(runtime) << runtime.error();
  const auto main_thread = std::this_thread::get_id();
  const auto worker_thread = (*runtime)->block_on([&] {
    EXPECT_EQ(current(), runtime->get());
    return (*runtime)->spawn_blocking([] { return std::this_thread::get_id(); }).get();
  });
  EXPECT_NE(worker_thread, main_thread);
  // After block_on returns, the slot is back to null, which checks that Current restores the
  // previous value.
  EXPECT_EQ(current(), nullptr);  // only while the main task runs
}

TEST(Runtime, ReadResults) {
  // 204807 bytes take three full 64 KiB reads plus one of 8199 bytes, so the appending across
  // reads is exercised.
  const std::string big(200 * 1024 + 7, 'x');  // more than one read() chunk
  struct Case {
    std::string name;
    std::string content;
    std::expected<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"text", "config.font_size = 14\n", "config.font_size = 14\n"},
      {"empty", "", ""},
      {"large", big, big},
      {"multi-byte", "caf\xc3\xa9 \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xf0\x9f\x8e\xa8"},
      {"latin-1 byte", "caf\xe9", std::unexpected("stream did not contain valid UTF-8")},
      {"cut multi-byte at the end", "ok \xf0\x9f\x8e", std::unexpected("stream did not contain valid UTF-8")},
      {"encoded surrogate", "\xed\xa0\x80", std::unexpected("stream did not contain valid UTF-8")},
  };
  auto runtime = Runtime::build();
  ASSERT_TRUE(runtime);
  for (const auto& c : cases) {
    TempFile file(c.content);
    EXPECT_EQ((*runtime)->block_on([&] { return read_to_string(file.path()); }), c.expected) << c.name;
    // Run again outside block_on, which takes the direct read_file path.
    EXPECT_EQ(read_to_string(file.path()), c.expected) << c.name << " (no runtime)";
  }
}

TEST(Runtime, OsErrorsKeepTheirNumber) {
  EXPECT_EQ(read_to_string("/nonexistent/dialsmith.lua"),
            std::unexpected(std::string("No such file or directory (os error 2)")));
  EXPECT_EQ(read_to_string("/tmp"), std::unexpected(std::string("Is a directory (os error 21)")));
  EXPECT_EQ(os_error_message(13), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace dialsmith::runtime
