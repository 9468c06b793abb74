// The one in-memory state of the server: the file's text, its version and
// its inspect document, behind one lock. It is rebuilt from disk after every
// write and after every change another program makes, so what the page sees
// is always what the file holds.
//
// Writes go through the edit engine exactly as `set` does (the widget's
// validation, the Lua check, the atomic replace that refuses when the file
// changed meanwhile); the lock is held from the version check to the rebuild,
// so writes never interleave.
//
// The state also keeps the page's session (serve/history.h): each document it
// gives carries it as "session". The page's writes are recorded; an undo or a
// redo writes the entry's value back through the same path as a write, with
// the very literal the file held; a revert puts back every widget that is
// still the page's to its opening value in one write and then forgets the
// history (there is nothing left to undo: the file is as it was).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/widgets/traits.h"
#include "serve/history.h"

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

// What came of an undo, a redo or a revert.
struct StepOutcome {
  enum class Kind {
    Written,   // the file holds the values put back; `document` is the new state
    Unchanged, // the file held them already; the step is taken, nothing was written
    Nothing,   // nothing to undo, redo or revert
    Stale,     // the version given is not the file's; `document` is current
    Diverged,  // the setting no longer holds the value the step expects (changed
               // elsewhere since) or is gone; the entry was dropped, `message` says why
    Refused,   // the widget or the Lua check refused; the entry was dropped
    Failed,    // reading or writing the file failed; the entry stays
  };
  Kind kind = Kind::Failed;
  std::string document;  // the document after the request (with its session)
  std::string version;
  std::string session;   // the session object alone, for an error's answer
  std::string message;   // Nothing, Diverged, Refused, Failed
  std::vector<dialsmith_core::edit::PlannedChange> changes;  // Written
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

  // Undoes the newest page write, or redoes the newest undone one.
  StepOutcome step(Direction direction, std::string_view version);
  // Puts back the opening value of every widget that is the page's.
  StepOutcome revert(std::string_view version);

 private:
  // One value to put back, with the literal wanted when the value is taken as it is.
  struct Restore {
    std::string id;
    nlohmann::json value;
    std::string literal;
  };
  std::string document_locked() const;
  StepOutcome step_outcome_locked(StepOutcome::Kind kind, std::string message = {}) const;
  // Writes `restores` in one edit; Written, Unchanged, Stale, Refused or Failed.
  StepOutcome restore_locked(const std::vector<Restore>& restores);
  bool reload_locked();
  // Takes `text` as the file's content: its document, version and what the
  // session sees. False when the content is the one already held.
  bool load_locked(std::string text);
  WriteOutcome outcome_locked(WriteOutcome::Kind kind) const;

  mutable std::mutex mutex_;
  const std::filesystem::path file_;
  const std::string shown_name_;
  std::optional<std::string> text_;  // nullopt: the file could not be read
  std::string version_;
  std::string document_;
  PageSession session_;
};

// The version of a state whose file cannot be read: no content version looks like it.
inline constexpr std::string_view UNREADABLE_VERSION = "unreadable";

}  // namespace dialsmith::serve
