/*
 * Holds the served file's text, version and inspect document behind one mutex, and carries out
 * writes, undo or redo steps and reverts against them. Public methods take the lock once and call
 * the *_locked helpers, which expect it held. reload_locked reads the disk, and load_locked
 * rebuilds the document and shows the widgets to the page session. Each change first compares the
 * page's version with version_ and answers Stale on a mismatch. It then plans with the edit
 * engine, writes, and reloads. A Conflict from the engine reloads the state and answers Stale.
 */
#include "serve/state.h"

#include <algorithm>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "dialsmith_core/edit/config_file.h"
#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/text/json_writer.h"
#include "app/runtime.h"
#include "platform/fonts.h"

namespace dialsmith::serve {
namespace {

namespace edit = dialsmith_core::edit;

// The inspect document's layout for a file that cannot be read: the reason as
// its error, no widgets, no problems.
std::string unreadable_document(const std::string& shown_name, const std::string& reason) {
  dialsmith_core::json::JsonWriter out;
  out.begin_object();
  out.key("file");
  out.string(shown_name);
  out.key("version");
  // The fixed version makes two unreadable reads in a row compare equal in reload_locked, so only
  // entering the unreadable state counts as a change.
  out.string(UNREADABLE_VERSION);
  out.key("error");
  out.string("Failed to read configuration file: " + reason);
  out.key("widgets");
  out.begin_array();
  out.end_array();
  out.key("problems");
  out.begin_array();
  out.end_array();
  out.end_object();
  return out.take();
}

// The written key of the setting `id` names in `text` (by id, path or key),
// or `id` itself when it names none.
std::string key_of(std::string_view text, const std::string& id) {
  // The whole text is parsed again on each call; this runs only when a write fails.
  const dialsmith_core::model::ConfigModel config = dialsmith_core::model::ConfigModel::build(text);
  const auto found = config.find(id);
  // An empty optional and a null pointer both fall back to the id as given.
  return found && *found != nullptr ? std::string((*found)->site.key) : id;
}

}  // namespace

ServeState::ServeState(std::filesystem::path file, std::string shown_name)
    : file_(std::move(file)), shown_name_(std::move(shown_name)) {}

bool ServeState::reload() {
  std::lock_guard lock(mutex_);
  return reload_locked();
}

bool ServeState::reload_locked() {
  // The previous version is kept so the unreadable branch can tell whether anything changed.
  const std::string previous = version_;
  auto text = runtime::read_to_string(file_);
  if (!text) {
    text_.reset();
    version_ = UNREADABLE_VERSION;
    document_ = unreadable_document(shown_name_, text.error());
    // An empty JSON value means the session sees no widgets while the file cannot be read.
    session_.observe(nlohmann::json());
    return version_ != previous;
  }
  return load_locked(std::move(*text));
}

bool ServeState::load_locked(std::string text) {
  std::string version = dialsmith_core::inspect::content_version(text);
  // Unchanged content is not rebuilt. text_ being empty forces a rebuild after an unreadable
  // spell, even if the versions happen to match.
  if (text_ && version == version_) return false;
  document_ = dialsmith_core::inspect::inspect_document(
      text, {.file = shown_name_,
              .version = version,
              .config_dir = dialsmith_core::model::config_directory(file_),
              .font_installed = [](std::string_view family) { return platform::is_font_installed(family); }});
  text_ = std::move(text);
  version_ = std::move(version);
  // Parsing with exceptions off turns a bad document into a discarded value, which fails
  // is_object, so the session sees no widgets.
  const nlohmann::json parsed = nlohmann::json::parse(document_, nullptr, false);
  session_.observe(parsed.is_object() && parsed.contains("widgets") ? parsed["widgets"] : nlohmann::json());
  return true;
}

std::string ServeState::document_locked() const { return with_session(document_, session_.json(1)); }

std::string ServeState::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

std::string ServeState::document() const {
  std::lock_guard lock(mutex_);
  return document_locked();
}

WriteOutcome ServeState::outcome_locked(WriteOutcome::Kind kind) const {
  WriteOutcome outcome;
  outcome.kind = kind;
  outcome.document = document_locked();
  outcome.version = version_;
  return outcome;
}

WriteOutcome ServeState::write(const std::string& id, dialsmith_core::widgets::traits::WidgetValue value,
                               std::string_view version) {
  using Kind = WriteOutcome::Kind;
  std::lock_guard lock(mutex_);
  // A page that sent an old version, or any write while the file is unreadable, gets Stale
  // together with the current document to catch up from.
  if (!text_ || version != version_) return outcome_locked(Kind::Stale);

  const edit::ChangeRequest request{id, std::move(value)};
  // A single request is wrapped in a one-element span.
  auto plan = edit::plan_edits(*text_, std::span(&request, 1), {.config_dir = dialsmith_core::model::config_directory(file_)});
  if (!plan) {
    // Error kinds not listed below stay Refused.
    Kind kind = Kind::Refused;
    switch (plan.error().kind) {
      case edit::EditError::Kind::UnknownKey:
        kind = Kind::Unknown;
        break;
      case edit::EditError::Kind::Conflict:
        // The plan found that the file changed on disk. After reloading, Stale is returned without
        // a key or error.
        reload_locked();
        return outcome_locked(Kind::Stale);
      case edit::EditError::Kind::Io:
        kind = Kind::Failed;
        break;
      default:
        break;
    }
    WriteOutcome outcome = outcome_locked(kind);
    // key_of reports the written key even when the page named the setting by its path.
    outcome.key = key_of(*text_, id);
    outcome.error = std::move(plan.error());
    return outcome;
  }

  edit::PlannedChange change = plan->changes.front();
  // The file already holds the value: nothing is written, the version stays, and no history is
  // recorded.
  if (change.unchanged) {
    WriteOutcome outcome = outcome_locked(Kind::Unchanged);
    outcome.key = change.key;
    outcome.change = std::move(change);
    return outcome;
  }

  // The text read before is passed along so write_config can refuse when the file changed in
  // between.
  if (auto written = edit::write_config(file_, *text_, plan->new_text); !written) {
    const edit::EditError& error = written.error();
    // Another program changed the file since it was read: the page gets the
    // file as it is now.
    if (error.kind == edit::EditError::Kind::Conflict) {
      reload_locked();
      return outcome_locked(Kind::Stale);
    }
    WriteOutcome outcome = outcome_locked(error.kind == edit::EditError::Kind::Io ? Kind::Failed : Kind::Refused);
    outcome.key = change.key;
    outcome.error = error;
    return outcome;
  }
  // The session's view is read before load_locked replaces it; it supplies the value before the
  // write. The label falls back to the key when the session never saw the widget.
  const PageSession::Seen* seen = session_.current(change.id);
  HistoryEntry entry{.id = change.id,
                     .setting = seen ? seen->setting : std::string(),
                     .label = seen ? seen->label : change.key,
                     .before = seen ? seen->value : nlohmann::json(),
                     .after = {},
                     .before_literal = change.old_literal,
                     .after_literal = change.new_literal};
  // The page's value is the text just written, not what the file holds a
  // moment later: an editor saving meanwhile is the watcher's to report, and
  // its value must never be taken for this page's.
  load_locked(std::move(plan->new_text));
  // The write is recorded in history only when the widget is still seen after reloading.
  if (const PageSession::Seen* now = session_.current(change.id)) {
    entry.after = now->value;
    session_.record(std::move(entry));
  }
  WriteOutcome outcome = outcome_locked(Kind::Written);
  outcome.key = change.key;
  outcome.change = std::move(change);
  return outcome;
}

StepOutcome ServeState::step_outcome_locked(StepOutcome::Kind kind, std::string message) const {
  StepOutcome outcome;
  outcome.kind = kind;
  outcome.document = document_locked();
  outcome.version = version_;
  outcome.session = session_.json(0);
  outcome.message = std::move(message);
  return outcome;
}

// Every restore is planned against the same unchanged text_, so all splice offsets refer to one
// text and can be applied in a single write.
StepOutcome ServeState::restore_locked(const std::vector<Restore>& restores) {
  using Kind = StepOutcome::Kind;
  std::vector<edit::Splice> splices;
  std::vector<edit::PlannedChange> changes;
  for (const Restore& restore : restores) {
    const auto value = widget_value_of(restore.value);
    // One value that cannot be converted refuses the whole restore before anything is written.
    if (!value) return step_outcome_locked(Kind::Refused, "the value to put back is not a number, a text or true/false");
    const edit::ChangeRequest request{restore.id, *value};
    // One plan per value, all against the same text: each gives the place of
    // its literal, where the literal the file once held goes back.
    auto plan = edit::plan_splices(*text_, std::span(&request, 1),
                                   {.config_dir = dialsmith_core::model::config_directory(file_)});
    if (!plan) {
      switch (plan.error().kind) {
        case edit::EditError::Kind::Conflict:
          reload_locked();
          return step_outcome_locked(Kind::Stale);
        case edit::EditError::Kind::Io:
          return step_outcome_locked(Kind::Failed, plan.error().message);
        case edit::EditError::Kind::UnknownKey:
          return step_outcome_locked(Kind::Diverged, "the file no longer has this setting");
        default:
          return step_outcome_locked(Kind::Refused, plan.error().message);
      }
    }
    edit::PlannedChange change = plan->changes.front();
    // An empty splice list means the setting already holds the value. It adds nothing, and if
    // every restore is like this the answer is Unchanged.
    if (!plan->splices.empty()) {
      edit::Splice splice = plan->splices.front();
      // Unless the change is marked adjusted, a kept literal replaces the engine's rendering, so
      // the file gets back the exact text it once held.
      if (!change.adjusted && !restore.literal.empty()) {
        splice.literal = restore.literal;
        change.new_literal = restore.literal;
      }
      splices.push_back(std::move(splice));
      changes.push_back(std::move(change));
    }
  }
  if (splices.empty()) return step_outcome_locked(Kind::Unchanged);
  std::sort(splices.begin(), splices.end(),
            [](const edit::Splice& a, const edit::Splice& b) { return a.offset < b.offset; });
  for (std::size_t i = 1; i < splices.size(); ++i) {
    // Example: a splice at offset 10 of length 5 ends at 15. Another at offset 12 overlaps and is
    // refused, while one at 15 is allowed.
    if (splices[i].offset < splices[i - 1].offset + splices[i - 1].length) {
      return step_outcome_locked(Kind::Refused, "two settings to put back share one value in the file");
    }
  }
  const std::vector<std::string_view> pieces = edit::spliced_pieces(*text_, splices);
  if (auto written = edit::write_config(file_, *text_, pieces); !written) {
    const edit::EditError& error = written.error();
    if (error.kind == edit::EditError::Kind::Conflict) {
      reload_locked();
      return step_outcome_locked(Kind::Stale);
    }
    return step_outcome_locked(error.kind == edit::EditError::Kind::Io ? Kind::Failed : Kind::Refused, error.message);
  }
  // The new content is read back from disk after the write.
  reload_locked();
  StepOutcome outcome = step_outcome_locked(Kind::Written);
  outcome.changes = std::move(changes);
  return outcome;
}

StepOutcome ServeState::step(Direction direction, std::string_view version) {
  using Kind = StepOutcome::Kind;
  std::lock_guard lock(mutex_);
  if (!text_ || version != version_) return step_outcome_locked(Kind::Stale);
  const bool undo = direction == Direction::Undo;
  // The newest entry for this direction is taken; with none, the answer is Nothing.
  const HistoryEntry* entry = session_.newest(direction);
  if (entry == nullptr) return step_outcome_locked(Kind::Nothing, undo ? "nothing to undo" : "nothing to redo");

  // For an undo, the setting must still hold what the page wrote. For a redo, it must hold what
  // the undo put back.
  const nlohmann::json& expected = undo ? entry->after : entry->before;
  const PageSession::Seen* now = session_.current(entry->id);
  // The values compared are JSON values, not literals, so another spelling of the same value still
  // counts as a match.
  if (now == nullptr || now->value != expected) {
    // Changed elsewhere since the page set it: putting the page's old value
    // back would undo someone else's edit. The step is dropped so the ones
    // below it can still be taken.
    std::string message = entry->label + (now == nullptr ? " is no longer in the file"
                                                           : " was changed outside this page since (it now holds " +
                                                                 now->value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                                                                 ", this page had set " +
                                                                 expected.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                                                                 ")");
    message += (undo ? ", so it was not undone; that step is dropped from the undo list."
                     : ", so it was not redone; that step is dropped from the redo list.");
    session_.drop(direction);
    return step_outcome_locked(Kind::Diverged, std::move(message));
  }

  // The literal sent along is the one recorded on the same side of the entry as the value.
  const std::vector<Restore> restores{{entry->id, undo ? entry->before : entry->after,
                                       undo ? entry->before_literal : entry->after_literal}};
  StepOutcome outcome = restore_locked(restores);
  // Written and Unchanged take the step, while Refused and Diverged drop it. Stale and Failed
  // return at once and keep the entry, so the step can be tried again. The document from
  // restore_locked was built before the lists moved, so it is rebuilt below.
  switch (outcome.kind) {
    case Kind::Written:
    case Kind::Unchanged:
      session_.stepped(direction);
      break;
    case Kind::Refused:
    case Kind::Diverged:
      session_.drop(direction);
      break;
    default:
      return outcome;
  }
  // The answer shows the lists as they are now.
  std::string document = document_locked();
  outcome.document = std::move(document);
  outcome.session = session_.json(0);
  return outcome;
}

StepOutcome ServeState::revert(std::string_view version) {
  using Kind = StepOutcome::Kind;
  std::lock_guard lock(mutex_);
  if (!text_ || version != version_) return step_outcome_locked(Kind::Stale);
  std::vector<Restore> restores;
  // Only the widgets the session counts as the page's are put back, each to its opening value.
  for (const std::string& id : session_.yours()) {
    const nlohmann::json* first = session_.opening(id);
    // A widget with no recorded opening value is skipped.
    if (first == nullptr) continue;
    const std::string* literal = session_.opening_literal(id);
    // With no kept literal, the empty string lets restore_locked use the engine's own rendering.
    restores.push_back({id, *first, literal ? *literal : std::string()});
  }
  if (restores.empty()) return step_outcome_locked(Kind::Nothing, "nothing to revert");
  StepOutcome outcome = restore_locked(restores);
  // History is cleared only when the file now holds the opening values; on any other outcome it is
  // kept.
  if (outcome.kind == Kind::Written || outcome.kind == Kind::Unchanged) {
    session_.clear();
    outcome.document = document_locked();
    outcome.session = session_.json(0);
  }
  return outcome;
}

}  // namespace dialsmith::serve
