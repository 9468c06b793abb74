// The one in-memory state of the server: the file's text, its version and
// its inspect document, behind one lock. It is rebuilt from disk after every
// write and after every change another program makes, so what the page sees
// is always what the file holds.
//
// Writes go through the edit engine exactly as `set` does (the widget's
// validation, the Lua check, the atomic replace that refuses when the file
// changed meanwhile); the lock is held from the version check to the rebuild,
// so writes never interleave.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith::serve {

struct WriteOutcome {
  enum class Kind {
    Written,    // the file holds the new value; `document` is the new state
    Unchanged,  // the file already held it; nothing was written
    Stale,      // the version given is not the file's (or the file changed meanwhile); `document` is current
    Refused,    // the widget, the Lua check or the scan refused; `error` says why
    Unknown,    // no widget or key of that name
    Failed,     // reading or writing the file failed; `error` has the system's text
  };
  Kind kind = Kind::Failed;
  std::string document;  // the document after the request
  std::string version;   // the version after the request
  std::string key;       // the entry's key ("config.font_size"), or the id asked for when no widget has it
  std::optional<dialsmith_core::edit::PlannedChange> change;  // Written and Unchanged
  std::optional<dialsmith_core::edit::EditError> error;       // Refused, Unknown and Failed
};

class ServeState {
 public:
  // `file` is read and written; `shown_name` is the path as the document shows it.
  ServeState(std::filesystem::path file, std::string shown_name);

  // Reads the file and rebuilds the state. True when its version changed.
  bool reload();

  std::string version() const;
  std::string document() const;

  // Sets one widget (by id or key) when `version` is the file's version.
  WriteOutcome write(const std::string& id, dialsmith_core::widgets::traits::WidgetValue value,
                     std::string_view version);

 private:
  bool reload_locked();
  WriteOutcome outcome_locked(WriteOutcome::Kind kind) const;

  mutable std::mutex mutex_;
  const std::filesystem::path file_;
  const std::string shown_name_;
  std::optional<std::string> text_;  // nullopt: the file could not be read
  std::string version_;
  std::string document_;
};

// The version of a state whose file cannot be read: no content version looks like it.
inline constexpr std::string_view UNREADABLE_VERSION = "unreadable";

}  // namespace dialsmith::serve
