#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "app/console.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/edit/config_file.h"
#include "dialsmith_core/edit/diff.h"
#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/text/json_writer.h"
#include "app/logging.h"
#include "app/output.h"

namespace dialsmith::commands {
namespace {

using dialsmith_core::edit::ChangeRequest;
using dialsmith_core::edit::EditError;
using dialsmith_core::edit::PlannedChange;

// Text from the file or the command line, made safe for the terminal.
std::string shown(std::string_view text) { return logging::escape_terminal_controls(text); }

// The pairs were checked on the command line: each has a "=" after a
// non-empty key. The value is everything after the first "=".
std::vector<ChangeRequest> requests_of(const std::vector<std::string>& pairs) {
  std::vector<ChangeRequest> requests;
  requests.reserve(pairs.size());
  for (const std::string& pair : pairs) {
    const std::size_t equal = pair.find('=');
    requests.push_back(ChangeRequest{.key = pair.substr(0, equal), .value = pair.substr(equal + 1)});
  }
  return requests;
}

// The value text of the request that decided a change: the last one naming
// its entry by key or by id (an entry named twice takes the later value).
std::string requested_text(const PlannedChange& change, std::span<const ChangeRequest> requests) {
  for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
    if (request->key != change.key && request->key != change.id) continue;
    const auto* text = std::get_if<std::string>(&request->value);
    return text != nullptr ? *text : std::string();
  }
  return {};
}

// The value text given for `key` (the last request naming it).
std::string requested_text(std::string_view key, std::span<const ChangeRequest> requests) {
  for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
    if (request->key != key) continue;
    const auto* text = std::get_if<std::string>(&request->value);
    return text != nullptr ? *text : std::string();
  }
  return {};
}

FrontError caused(std::string message, const std::string& cause) {
  return with_context(std::move(message), FrontError(cause));
}

FrontError edit_failure(const EditError& error, const std::string& file, std::span<const ChangeRequest> requests) {
  const std::string key = "'" + error.key + "'";
  const std::string where = error.line > 0 ? " (line " + std::to_string(error.line) + ")" : "";
  switch (error.kind) {
    case EditError::Kind::Scan:
      return caused("Cannot change " + file + ": its tuned settings cannot be read", error.message);
    case EditError::Kind::UnknownKey:
      return caused("Cannot set " + key + " in " + file, error.message);
    case EditError::Kind::NotEditable:
      return caused("Cannot set " + key + where + ": its value is not a literal dialsmith can edit", error.message);
    case EditError::Kind::Refused:
      return caused("Refused value '" + requested_text(error.key, requests) + "' for " + key + where, error.message);
    case EditError::Kind::LuaCheck:
      return caused("Nothing written: " + file + " would no longer load as Lua after this change", error.message);
    case EditError::Kind::Conflict:
      return caused("Nothing written: " + file + " was changed by another program meanwhile", error.message);
    case EditError::Kind::Io:
      return caused("Failed to write " + file, error.message);
  }
  return FrontError(error.message);
}

// config.font_size: 13 → 14 (line 21)
// config.line_height: 1.15 → 1.2 (line 24, adjusted from 1.23)
// config.font_size: 13 (line 21, unchanged)
// config.font_size: 12 → 14 (line 9, the last of 2 assignments)
std::string change_line(const PlannedChange& change, std::span<const ChangeRequest> requests) {
  using console::paint;
  using console::Style;
  std::string line = paint(shown(change.key), Style{}.bold()) + ": " + shown(change.old_literal);
  if (!change.unchanged) line += " → " + paint(shown(change.new_literal), Style{}.green());
  line += " (line " + std::to_string(change.line);
  if (change.occurrences > 1) line += ", the last of " + std::to_string(change.occurrences) + " assignments";
  if (change.adjusted) line += ", adjusted from " + shown(requested_text(change, requests));
  if (change.unchanged) line += ", unchanged";
  line += ")";
  return line;
}

// One object for scripts (layout in the README).
std::string json_report(const std::string& file, std::span<const PlannedChange> changes,
                        std::span<const ChangeRequest> requests, bool dry_run, bool written, std::string_view diff) {
  dialsmith_core::json::JsonWriter writer;
  writer.begin_object();
  writer.key("file");
  writer.string(file);
  writer.key("dry_run");
  writer.boolean(dry_run);
  writer.key("written");
  writer.boolean(written);
  writer.key("changes");
  writer.begin_array();
  for (const PlannedChange& change : changes) {
    writer.begin_object();
    writer.key("key");
    writer.string(change.key);
    writer.key("id");
    writer.string(change.id);
    writer.key("line");
    writer.unsigned_integer(change.line);
    writer.key("old");
    writer.string(change.old_literal);
    writer.key("new");
    writer.string(change.new_literal);
    writer.key("value");
    dialsmith_core::inspect::write_widget_value(writer, change.value);
    writer.key("requested");
    writer.string(requested_text(change, requests));
    writer.key("adjusted");
    writer.boolean(change.adjusted);
    writer.key("unchanged");
    writer.boolean(change.unchanged);
    writer.key("occurrences");
    writer.unsigned_integer(change.occurrences);
    writer.end_object();
  }
  writer.end_array();
  if (dry_run) {
    writer.key("diff");
    writer.string(diff);
  }
  writer.end_object();
  return writer.take();
}

}  // namespace

// Plans every pair at once (all or nothing), then writes the file atomically
// unless nothing changes or this is a dry run. Output comes only after the
// write succeeded; on any error the file is untouched.
CommandResult handle_set(cli::SetArgs args) {
  const std::vector<ChangeRequest> requests = requests_of(args.pairs);
  const std::string file = display_path(args.file);

  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  // The new text stays pieces of the old one and the new literals: it is
  // checked and written without being held whole.
  // The file's directory holds the user's scheme files, as WezTerm reads them.
  auto plan = dialsmith_core::edit::plan_splices(*text, requests, {.config_dir = dialsmith_core::model::config_directory(args.file)});
  if (!plan) return std::unexpected(edit_failure(plan.error(), file, requests));

  const bool changes = !plan->splices.empty();
  const bool write = changes && !args.dry_run;
  if (write) {
    const std::vector<std::string_view> pieces = dialsmith_core::edit::spliced_pieces(*text, plan->splices);
    if (auto written = dialsmith_core::edit::write_config(args.file, *text, pieces); !written) {
      return std::unexpected(edit_failure(written.error(), file, requests));
    }
  }

  const std::string diff =
      args.dry_run ? dialsmith_core::edit::unified_diff(file, *text, dialsmith_core::edit::apply_splices(*text, plan->splices))
                   : "";
  if (args.format == "json") {
    output::line(json_report(file, plan->changes, requests, args.dry_run, write, diff));
  } else if (args.dry_run) {
    output::write(terminal_diff(diff));
  } else {
    for (const PlannedChange& change : plan->changes) output::line(change_line(change, requests));
  }
  return {};
}

}  // namespace dialsmith::commands
