#include "serve/state.h"

#include <span>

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
  const dialsmith_core::model::ConfigModel config = dialsmith_core::model::ConfigModel::build(text);
  const auto found = config.find(id);
  return found ? std::string((*found)->site.key) : id;
}

}  // namespace

ServeState::ServeState(std::filesystem::path file, std::string shown_name)
    : file_(std::move(file)), shown_name_(std::move(shown_name)) {}

bool ServeState::reload() {
  std::lock_guard lock(mutex_);
  return reload_locked();
}

bool ServeState::reload_locked() {
  const std::string previous = version_;
  auto text = runtime::read_to_string(file_);
  if (!text) {
    text_.reset();
    version_ = UNREADABLE_VERSION;
    document_ = unreadable_document(shown_name_, text.error());
    return version_ != previous;
  }
  std::string version = dialsmith_core::inspect::content_version(*text);
  if (text_ && version == version_) return false;
  document_ = dialsmith_core::inspect::inspect_document(
      *text, {.file = shown_name_,
              .version = version,
              .config_dir = file_.parent_path(),
              .font_installed = [](std::string_view family) { return platform::is_font_installed(family); }});
  text_ = std::move(*text);
  version_ = std::move(version);
  return true;
}

std::string ServeState::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

std::string ServeState::document() const {
  std::lock_guard lock(mutex_);
  return document_;
}

WriteOutcome ServeState::outcome_locked(WriteOutcome::Kind kind) const {
  WriteOutcome outcome;
  outcome.kind = kind;
  outcome.document = document_;
  outcome.version = version_;
  return outcome;
}

WriteOutcome ServeState::write(const std::string& id, dialsmith_core::widgets::traits::WidgetValue value,
                               std::string_view version) {
  using Kind = WriteOutcome::Kind;
  std::lock_guard lock(mutex_);
  if (!text_ || version != version_) return outcome_locked(Kind::Stale);

  const edit::ChangeRequest request{id, std::move(value)};
  auto plan = edit::plan_edits(*text_, std::span(&request, 1));
  if (!plan) {
    Kind kind = Kind::Refused;
    switch (plan.error().kind) {
      case edit::EditError::Kind::UnknownKey:
        kind = Kind::Unknown;
        break;
      case edit::EditError::Kind::Conflict:
        reload_locked();
        return outcome_locked(Kind::Stale);
      case edit::EditError::Kind::Io:
        kind = Kind::Failed;
        break;
      default:
        break;
    }
    WriteOutcome outcome = outcome_locked(kind);
    outcome.key = key_of(*text_, id);
    outcome.error = std::move(plan.error());
    return outcome;
  }

  edit::PlannedChange change = plan->changes.front();
  if (change.unchanged) {
    WriteOutcome outcome = outcome_locked(Kind::Unchanged);
    outcome.key = change.key;
    outcome.change = std::move(change);
    return outcome;
  }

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
  reload_locked();
  WriteOutcome outcome = outcome_locked(Kind::Written);
  outcome.key = change.key;
  outcome.change = std::move(change);
  return outcome;
}

}  // namespace dialsmith::serve
