// Writing a configuration file back: the Lua check and the atomic replace.
//
// Contract:
//   - `write_config` refuses a new text that does not compile as Lua when the
//     old one did (the edit is at fault, and the file must not pay for it).
//   - The file is replaced atomically: a temporary file in the target's
//     directory, flushed to disk, renamed over the target, then the directory
//     flushed. A symlink is followed and its target written; the link stays a
//     link. The permission bits are kept, and the owner when running as root.
//   - Just before the rename the target is read again (a piece at a time,
//     compared as it comes); if it no longer holds `old_text`, another
//     program changed it and the write is refused
//     (EditError::Kind::Conflict).
//   - A target the caller may not write (a read-only file, a read-only file
//     system) is refused, though its directory would allow the rename. So is a
//     target with several hard links: the rename would give this name a new
//     file and leave the other names with the old text (EditError::Kind::Io,
//     with a message that says so).
//   - On every failure the original is untouched and no temporary file is
//     left behind.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "dialsmith_core/edit/edit.h"

namespace dialsmith_core::edit {

EditResult<void> write_config(const std::filesystem::path& path, std::string_view old_text, std::string_view new_text);

// The same for a new text given as pieces in order (`spliced_pieces`), which
// is checked and written without being joined.
EditResult<void> write_config(const std::filesystem::path& path, std::string_view old_text,
                              std::span<const std::string_view> new_pieces);

// The path a write of `path` replaces: `path` with every symlink resolved.
EditResult<std::filesystem::path> write_target(const std::filesystem::path& path);

}  // namespace dialsmith_core::edit
