#include "dialsmith_core/edit/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dialsmith_core/lua/compile_check.h"

namespace dialsmith_core::edit {

namespace {

using lua::lua_compile_error;

std::string os_text(int error_number) {
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

std::unexpected<EditError> io_error(std::string message) {
  return std::unexpected(EditError{EditError::Kind::Io, std::move(message), {}, 0});
}

std::unexpected<EditError> os_error(std::string_view what, const std::filesystem::path& path, int error_number) {
  return io_error(std::string(what) + " " + path.string() + ": " + os_text(error_number));
}

// Whether a file holds exactly `text`, read and compared a piece at a time
// (so it is never held whole beside `text`), or errno.
std::expected<bool, int> file_holds(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  char buffer[64 * 1024];
  std::size_t at = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const auto length = static_cast<std::size_t>(n);
      if (length > text.size() - at || text.compare(at, length, std::string_view(buffer, length)) != 0) {
        ::close(fd);
        return false;
      }
      at += length;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(error);
    }
  }
  ::close(fd);
  return at == text.size();
}

// errno of the first failed write, or 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The temporary file beside the target: closed and removed unless it was
// renamed into place.
class TempFile {
 public:
  TempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  // errno of a failed close, or 0; the descriptor is gone either way.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void renamed() { renamed_ = true; }

 private:
  std::filesystem::path path_;
  int fd_;
  bool renamed_ = false;
};

std::expected<TempFile, int> create_temp_beside(const std::filesystem::path& target) {
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".dialsmith-XXXXXX";
  const std::string name = (target.parent_path() / hidden).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // mkostemp opens with O_CREAT | O_EXCL under a random name, mode 0600.
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return std::expected<TempFile, int>(std::in_place, std::filesystem::path(buffer.data()), fd);
}

// Flushes a directory's entries to disk. A file system that cannot flush a
// directory (EINVAL) has nothing more to do.
int sync_directory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (::fsync(fd) != 0 && errno != EINVAL) error = errno;
  ::close(fd);
  return error;
}

}  // namespace

EditResult<std::filesystem::path> write_target(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return io_error("cannot resolve " + path.string() + ": " + os_text(ec.value()));
  return target;
}

EditResult<void> write_config(const std::filesystem::path& path, std::string_view old_text,
                              std::string_view new_text) {
  return write_config(path, old_text, std::span(&new_text, 1));
}

EditResult<void> write_config(const std::filesystem::path& path, std::string_view old_text,
                              std::span<const std::string_view> new_pieces) {
  if (!lua_compile_error(old_text)) {
    if (std::optional<std::string> error = lua_compile_error(new_pieces)) {
      return std::unexpected(EditError{
          EditError::Kind::LuaCheck,
          "the edited text no longer compiles as Lua (" + *error +
              "), so nothing was written; this is a fault in dialsmith, please report it",
          {},
          0});
    }
  }

  EditResult<std::filesystem::path> resolved = write_target(path);
  if (!resolved) return std::unexpected(std::move(resolved).error());
  const std::filesystem::path& target = *resolved;

  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return os_error("cannot read", target, errno);
  if (!S_ISREG(info.st_mode)) return io_error(target.string() + " is not a regular file");
  // The rename would replace a file its owner made read-only; refuse where
  // writing the file itself would be refused.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return os_error("cannot write", target, errno);
  }
  // A rename gives the target name a new file; other hard links would keep
  // the old text and silently part ways with it.
  if (info.st_nlink > 1) {
    return io_error(target.string() + " has " + std::to_string(info.st_nlink) +
                    " hard links; replacing it would leave the other links with the old text, so nothing was "
                    "written (make it a single file or a symlink first)");
  }

  std::expected<TempFile, int> temp = create_temp_beside(target);
  if (!temp) return os_error("cannot create a temporary file in", target.parent_path(), temp.error());

  if (::geteuid() == 0 && ::fchown(temp->fd(), info.st_uid, info.st_gid) != 0) {
    return os_error("cannot keep the owner of", target, errno);
  }
  // After fchown, which clears set-id bits.
  if (::fchmod(temp->fd(), info.st_mode & 07777) != 0) {
    return os_error("cannot set the permissions of", temp->path(), errno);
  }
  for (std::string_view piece : new_pieces) {
    if (int error = write_all(temp->fd(), piece); error != 0) return os_error("cannot write", temp->path(), error);
  }
  if (::fsync(temp->fd()) != 0) return os_error("cannot flush", temp->path(), errno);
  if (int error = temp->close(); error != 0) return os_error("cannot write", temp->path(), error);

  std::expected<bool, int> unchanged = file_holds(target, old_text);
  if (!unchanged) return os_error("cannot read", target, unchanged.error());
  if (!*unchanged) {
    return std::unexpected(EditError{
        EditError::Kind::Conflict,
        target.string() + " was changed by another program since it was read, so nothing was written; "
                          "read it again and retry",
        {},
        0});
  }

  if (::rename(temp->path().c_str(), target.c_str()) != 0) {
    return os_error("cannot replace", target, errno);
  }
  temp->renamed();
  if (int error = sync_directory(target.parent_path()); error != 0) {
    return io_error(target.string() + " was written, but its directory could not be flushed to disk: " +
                    os_text(error));
  }
  return {};
}

}  // namespace dialsmith_core::edit
