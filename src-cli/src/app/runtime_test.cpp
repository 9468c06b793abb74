/*
 * Tests the runtime and its file reads. The tests check that jobs run on one worker thread
 * separate from the main one. They check that reads give the same result with and without a
 * runtime, that invalid UTF-8 is refused, and how the size limit applies to regular files, pipes,
 * sparse files, /dev/zero and /proc files. They also check that OS errors keep their number.
 * TempFile and PipeFile supply paths with known content.
 */
#include "app/runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <utility>

namespace dialsmith::runtime {
namespace {

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    // mkstemp replaces the XXXXXX in place and creates the file, so the path is taken from the
    // array after the call.
    char name[] = "/tmp/dialsmith-runtime-XXXXXX";
    const int fd = ::mkstemp(name);
    path_ = name;
    ::close(fd);
    // The content is written through a fresh stream in binary mode, so the bytes on disk are
    // exactly the test's bytes.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Runtime, ReadsWholeFilesOnTheWorkerThread) {
  auto runtime = Runtime::build();
  const auto main_thread = std::this_thread::get_id();
  const auto [first, second] = runtime->block_on([&] {
    EXPECT_EQ(current(), runtime.get());
    const auto thread_id = [] { return std::this_thread::get_id(); };
    // The two jobs run one after the other, because each get() waits for its result before the
    // next is queued.
    return std::pair(runtime->spawn_blocking(thread_id).get(), runtime->spawn_blocking(thread_id).get());
  });
  EXPECT_NE(first, main_thread);
  EXPECT_EQ(second, first);  // one worker, started by the first job
  EXPECT_EQ(current(), nullptr);  // only while the main task runs
}

TEST(Runtime, ReadResults) {
  // 200 KiB plus 7 bytes is larger than the 64 KiB chunk that read_rest uses.
  const std::string big(200 * 1024 + 7, 'x');  // more than one read() chunk
  struct Case {
    std::string name;
    std::string content;
    std::expected<std::string, std::string> expected;
  };
  // Valid text, empty and large files, and multi-byte text must come back unchanged. A lone
  // Latin-1 byte, a sequence cut at the end and an encoded surrogate are all refused as invalid
  // UTF-8.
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
  for (const auto& c : cases) {
    TempFile file(c.content);
    // The read is tried once on the runtime's worker and once without a runtime on this thread;
    // both must give the same result.
    EXPECT_EQ(runtime->block_on([&] { return read_to_string(file.path()); }), c.expected) << c.name;
    EXPECT_EQ(read_to_string(file.path()), c.expected) << c.name << " (no runtime)";
  }
}

// A pipe's reading end as a path, holding `content`, its writing end closed.
class PipeFile {
 public:
  explicit PipeFile(const std::string& content) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end_ = ends[0];
    EXPECT_EQ(::write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(ends[1]);
  }
  ~PipeFile() { ::close(read_end_); }
  // Opening the descriptor again through /proc gives read_file a pipe with no known size, so only
  // read_rest reads it.
  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(read_end_); }

 private:
  int read_end_;
};

TEST(Runtime, RefusesFilesOverTheLimit) {
  const std::string text(100, 'x');
  struct Case {
    std::string name;
    std::size_t limit;
    std::expected<std::string, std::string> expected;
  };
  // 100 bytes pass a limit of 100 and fail one of 99. A regular file is refused by its stat size
  // ("(100 bytes)"), while a pipe is refused after reading 100 bytes ("more than 99 bytes").
  const Case cases[] = {
      {"at the limit", 100, text},
      {"one byte over", 99,
       std::unexpected("file is larger than the 99 bytes limit for configuration files (100 bytes)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(text);
    EXPECT_EQ(read_to_string(file.path(), c.limit), c.expected);
    // A pipe's size is not known in advance: reading stops one byte past the limit.
    PipeFile pipe(text);
    const auto from_pipe = read_to_string(pipe.path(), c.limit);
    if (c.expected) {
      EXPECT_EQ(from_pipe, c.expected);
    } else {
      EXPECT_EQ(from_pipe, std::unexpected("file is larger than the 99 bytes limit for configuration files "
                                           "(more than 99 bytes)"));
    }
  }

  // The real limit: a sparse file is refused before anything is read, and
  // /dev/zero, which never ends, stops there.
  TempFile sparse("");
  // resize_file makes a sparse file of 67108865 bytes, one past 64 MiB, without writing any data,
  // so only the stat check can refuse it.
  std::filesystem::resize_file(sparse.path(), kMaxConfigFileSize + 1);
  EXPECT_EQ(read_to_string(sparse.path()),
            std::unexpected(std::string("file is larger than the 64 MiB limit for configuration files (67108865 bytes)")));
  // 3 × 1048576 = 3145728 divides evenly into MiB, so the limit reads "3 MiB". The read stops at
  // 3145729 bytes.
  EXPECT_EQ(read_to_string("/dev/zero", 3 * 1024 * 1024),
            std::unexpected(std::string("file is larger than the 3 MiB limit for configuration files "
                                        "(more than 3145728 bytes)")));
  // A pseudo-file whose stat size is 0 is read whole.
  const auto status = read_to_string("/proc/self/status");
  // Its stat size is 0, so the sized read is skipped and read_rest reads all of it.
  ASSERT_TRUE(status) << status.error();
  EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST(Runtime, OsErrorsKeepTheirNumber) {
  EXPECT_EQ(read_to_string("/nonexistent/dialsmith.lua"),
            std::unexpected(std::string("No such file or directory (os error 2)")));
  // Opening a directory succeeds; the read then fails with EISDIR, number 21.
  EXPECT_EQ(read_to_string("/tmp"), std::unexpected(std::string("Is a directory (os error 21)")));
  EXPECT_EQ(os_error_message(13), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace dialsmith::runtime
