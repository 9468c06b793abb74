/*
 * Exercises write_target and write_config against a real file in a fresh temporary directory for
 * each test. SetUp writes OLD into wezterm.lua. Each test then calls write_config with the text
 * the file was read as and a new text, and checks the bytes on disk, the mode or owner, and the
 * directory listing, where a leftover temporary file would show. Refusals are matched by kind and
 * exact message through expect_refused. Tests that need a denied permission run write_config
 * through as_unprivileged.
 */
#include "dialsmith_core/edit/config_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace dialsmith_core::edit {
namespace {

namespace fs = std::filesystem;

// OLD and NEW differ only in the value 13 against 14, and both compile as Lua, so write_config's
// Lua check lets every edit between them through.
const std::string OLD = "local config = {}\nconfig.font_size = 13\nreturn config\n";
const std::string NEW = "local config = {}\nconfig.font_size = 14\nreturn config\n";

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and replaces the whole file, which stands in for another program saving it between
// read and write.
void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in a directory: a temporary file left behind shows up here.
std::set<std::string> names(const fs::path& directory) {
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) found.insert(entry.path().filename());
  return found;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so the string must be writable; a failed ASSERT in
    // SetUp stops the test before its body runs.
    std::string pattern = (fs::path(::testing::TempDir()) / "dialsmith-config-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "wezterm.lua";
    write(file_, OLD);
  }
  void TearDown() override {
    // Some tests leave the directory at 0555; without owner write permission, remove_all could not
    // delete its entries.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(ConfigFileTest, ReplacesTheFileKeepingItsPermissions) {
  // write_config copies st_mode & 07777 onto the temporary file with fchmod, which the umask does
  // not touch, so each mode, execute bits included, must come back unchanged.
  for (const fs::perms perms : {fs::perms(0640), fs::perms(0755), fs::perms(0600)}) {
    write(file_, OLD);
    fs::permissions(file_, perms);
    ASSERT_TRUE(write_config(file_, OLD, NEW).has_value());
    EXPECT_EQ(read(file_), NEW);
    EXPECT_EQ(fs::status(file_).permissions(), perms);
    // The temporary file is named ".wezterm.lua.dialsmith-" plus six random characters; after the
    // rename only the target's name remains.
    EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
  }
}

TEST_F(ConfigFileTest, KeepsTheOwnerWhenRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  // Giving a file to another uid needs root; write_config then has to fchown its temporary file to
  // the target's owner and group before the rename.
  ASSERT_EQ(::chown(file_.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(write_config(file_, OLD, NEW).has_value());
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(ConfigFileTest, WritesTheTargetOfASymlink) {
  // A dotfile manager's layout: the config lives in a repository, a relative
  // link chain points at it.
  const fs::path repo = dir_ / "dotfiles";
  fs::create_directory(repo);
  fs::rename(file_, repo / "wezterm.lua");
  fs::create_symlink("dotfiles/wezterm.lua", dir_ / "middle.lua");
  // file_ points to middle.lua, which points to dotfiles/wezterm.lua; relative link texts are
  // resolved from the link's own directory.
  fs::create_symlink("middle.lua", file_);

  // Because the target is canonicalised first, the rename replaces the real file in the repository
  // and leaves both links as they were.
  ASSERT_EQ(write_target(file_), fs::canonical(repo / "wezterm.lua"));
  ASSERT_TRUE(write_config(file_, OLD, NEW).has_value());
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(fs::read_symlink(file_), "middle.lua");
  EXPECT_EQ(read(repo / "wezterm.lua"), NEW);
  EXPECT_EQ(names(dir_), (std::set<std::string>{"dotfiles", "middle.lua", "wezterm.lua"}));
  EXPECT_EQ(names(repo), std::set<std::string>{"wezterm.lua"});
}

struct Refusal {
  EditError::Kind kind;
  std::string message;
};

void expect_refused(const EditResult<void>& result, const Refusal& expected) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, expected.kind);
  EXPECT_EQ(result.error().message, expected.message);
}

TEST_F(ConfigFileTest, AChangeByAnotherProgramIsAConflict) {
  // The file was read as OLD; meanwhile an editor saved another text.
  const std::string theirs = OLD + "-- saved by an editor\n";
  write(file_, theirs);
  // file_holds finds the bytes on disk differ from OLD, so nothing is renamed, and the TempFile
  // destructor unlinks the temporary file.
  expect_refused(write_config(file_, OLD, NEW),
                 {EditError::Kind::Conflict, fs::canonical(file_).string() +
                                                 " was changed by another program since it was read, so nothing was "
                                                 "written; read it again and retry"});
  EXPECT_EQ(read(file_), theirs);
  EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
}

// The file is compared with the text it was read as a block at a time; a
// difference anywhere, or a byte more or less, is a conflict.
TEST_F(ConfigFileTest, TheConflictCheckSeesEveryByte) {
  std::string old_text;
  while (old_text.size() < 200 * 1024) old_text += "-- a line of a long configuration file\n";
  old_text += "return {}\n";
  std::string late_change = old_text;
  // Byte 153600 falls in the third 64 KiB block read by file_holds (131072 to 196607), so a
  // comparison that stopped early would miss it.
  late_change[150 * 1024] = 'X';
  struct Case {
    const char* what;
    std::string on_disk;
    bool conflict;
  };
  const Case cases[] = {
      {"as it was read", old_text, false},
      {"a byte changed in a later block", late_change, true},
      {"a byte more", old_text + "\n", true},
      {"a byte less", old_text.substr(0, old_text.size() - 1), true},
      {"its first block only", old_text.substr(0, 64 * 1024), true},
      {"empty", "", true},
  };
  // old_text is only comment lines and "return {}", so new_text still compiles and only the
  // conflict check decides each case.
  const std::string new_text = old_text + "-- edited\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(file_, c.on_disk);
    const EditResult<void> result = write_config(file_, old_text, new_text);
    if (c.conflict) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().kind, EditError::Kind::Conflict);
      EXPECT_EQ(read(file_), c.on_disk);
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(read(file_), new_text);
    }
    EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
  }
}

// A new text given as pieces is checked and written as the joined text.
TEST_F(ConfigFileTest, WritesTheNewTextGivenAsPieces) {
  // The empty middle piece leaves "config.font_size =" followed by "return", which does not
  // compile; the pieces are checked as the joined text.
  const std::vector<std::string_view> broken = {"local config = {}\nconfig.font_size = ", "", "\nreturn config\n"};
  const EditResult<void> refused = write_config(file_, OLD, broken);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, EditError::Kind::LuaCheck);
  EXPECT_EQ(read(file_), OLD);

  const std::vector<std::string_view> pieces = {"local config = {}\nconfig.font_size = ", "14", "\nreturn config\n"};
  ASSERT_TRUE(write_config(file_, OLD, pieces).has_value());
  EXPECT_EQ(read(file_), NEW);
  EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
}

TEST_F(ConfigFileTest, TheLuaCheckRefusesATextThatNoLongerCompiles) {
  expect_refused(write_config(file_, OLD, "local config = {}\nconfig.font_size = \nreturn config\n"),
                 {EditError::Kind::LuaCheck,
                  "the edited text no longer compiles as Lua ([string \"config\"]:3: unexpected symbol near "
                  "'return'), so nothing was written; this is a fault in dialsmith, please report it"});
  EXPECT_EQ(read(file_), OLD);
  EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});

  // A file that did not compile before is not ours to judge.
  const std::string broken = "config.font_size = = 13\n";
  write(file_, broken);
  const std::string still_broken = "config.font_size = = 14\n";
  // The Lua check runs only when the old text compiled, so a text that was already broken is
  // written as given.
  ASSERT_TRUE(write_config(file_, broken, still_broken).has_value());
  EXPECT_EQ(read(file_), still_broken);
}

TEST_F(ConfigFileTest, RefusesAFileWithSeveralHardLinks) {
  // The second name makes st_nlink 2, which is refused after the stat and before any temporary
  // file is made.
  fs::create_hard_link(file_, dir_ / "other-name.lua");
  expect_refused(write_config(file_, OLD, NEW),
                 {EditError::Kind::Io, fs::canonical(file_).string() +
                                           " has 2 hard links; replacing it would leave the other links with the "
                                           "old text, so nothing was written (make it a single file or a symlink "
                                           "first)"});
  EXPECT_EQ(read(file_), OLD);
  EXPECT_EQ(read(dir_ / "other-name.lua"), OLD);
  EXPECT_EQ(names(dir_), (std::set<std::string>{"other-name.lua", "wezterm.lua"}));
}

TEST_F(ConfigFileTest, MissingTargetsAndDirectories) {
  // canonical fails with ENOENT for a link to a missing file just as it does for a missing path,
  // so both give the same "cannot resolve" message.
  fs::create_symlink("nowhere.lua", dir_ / "dangling.lua");
  fs::create_directory(dir_ / "a-directory");
  const std::string missing = "No such file or directory (os error 2)";
  expect_refused(write_config(dir_ / "absent.lua", OLD, NEW),
                 {EditError::Kind::Io, "cannot resolve " + (dir_ / "absent.lua").string() + ": " + missing});
  expect_refused(write_config(dir_ / "dangling.lua", OLD, NEW),
                 {EditError::Kind::Io, "cannot resolve " + (dir_ / "dangling.lua").string() + ": " + missing});
  // A directory resolves, but S_ISREG fails on it.
  expect_refused(write_config(dir_ / "a-directory", OLD, NEW),
                 {EditError::Kind::Io, fs::canonical(dir_ / "a-directory").string() + " is not a regular file"});
  EXPECT_EQ(names(dir_), (std::set<std::string>{"a-directory", "dangling.lua", "wezterm.lua"}));
}

// Runs `body` without root's power to write anywhere: as nobody when the test
// runs as root, as the user otherwise.
template <typename Body>
void as_unprivileged(Body body) {
  const bool root = ::geteuid() == 0;
  if (root) {
    // Root passes permission checks regardless of mode bits, so the effective uid is dropped for
    // the call and restored afterwards.
    ASSERT_EQ(::seteuid(65534), 0);
  }
  body();
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
}

TEST_F(ConfigFileTest, AReadOnlyDirectoryLeavesTheFileUntouched) {
  fs::permissions(file_, fs::perms(0666));
  // The file itself is writable; only the directory's 0555 denies mkostemp, and the message names
  // the parent of the canonical target.
  fs::permissions(dir_, fs::perms(0555));
  EditResult<void> result;
  as_unprivileged([&] { result = write_config(file_, OLD, NEW); });
  expect_refused(result, {EditError::Kind::Io, "cannot create a temporary file in " + fs::canonical(dir_).string() +
                                                   ": Permission denied (os error 13)"});
  EXPECT_EQ(read(file_), OLD);
  EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
}

}  // namespace
}  // namespace dialsmith_core::edit

namespace dialsmith_core::edit {
namespace {

TEST_F(ConfigFileTest, AReadOnlyFileIsNotReplaced) {
  // The directory would let the file be renamed over; the file's own mode
  // says it is not to be written.
  fs::permissions(dir_, fs::perms(0777));
  // faccessat with AT_EACCESS tests W_OK as the effective uid, so the 0444 mode is refused before
  // any temporary file is created, although the 0777 directory would let a rename through.
  fs::permissions(file_, fs::perms(0444));
  EditResult<void> result;
  as_unprivileged([&] { result = write_config(file_, OLD, NEW); });
  expect_refused(result, {EditError::Kind::Io,
                          "cannot write " + fs::canonical(file_).string() + ": Permission denied (os error 13)"});
  EXPECT_EQ(read(file_), OLD);
  EXPECT_EQ(names(dir_), std::set<std::string>{"wezterm.lua"});
}

}  // namespace
}  // namespace dialsmith_core::edit
