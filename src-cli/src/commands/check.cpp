/*
 * Checks a configuration file and reports its findings either as compiler-style text lines or as
 * one JSON object, then sets the exit status. handle_check reads the file and runs check_config
 * with the file's configuration directory. It tallies errors and warnings once and passes the
 * tally to the chosen printer. The status is decided only after the report is printed.
 */
#include <string>

#include "app/console.h"
#include "app/logging.h"
#include "app/output.h"
#include "commands/commands.h"
#include "dialsmith_core/model/config_model.h"
#include "dialsmith_core/model/check.h"
#include "dialsmith_core/text/json_writer.h"

namespace dialsmith::commands {
namespace {

using dialsmith_core::model::Finding;
using dialsmith_core::model::Severity;

struct Counts {
  std::size_t errors = 0;
  std::size_t warnings = 0;
};

Counts count(const std::vector<Finding>& findings) {
  Counts counts;
  // Every severity other than Error is counted as a warning.
  for (const Finding& f : findings) (f.severity == Severity::Error ? counts.errors : counts.warnings)++;
  return counts;
}

// For example, plural(1, "error") gives "1 error", and plural(0, "warning") gives "0 warnings".
std::string plural(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Like a compiler: "FILE:LINE: error: MESSAGE [setting.path]", then a summary.
void print_text(const std::string& file, const std::vector<Finding>& findings, Counts counts) {
  const std::string place = logging::escape_controls(file);
  for (const Finding& f : findings) {
    const console::Style style = f.severity == Severity::Error ? console::Style{}.bold().red()
                                                               : console::Style{}.bold().yellow();
    // A line of 0 means no line is known, and the location is then just "FILE:".
    std::string line = console::paint(place + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ":",
                                      console::Style{}.bold());
    line += " " + console::paint(dialsmith_core::model::severity_word(f.severity), style) + ": ";
    line += logging::escape_controls(f.message);
    if (!f.setting.empty()) line += " " + console::paint("[" + logging::escape_controls(f.setting) + "]",
                                                         console::Style{}.dimmed());
    output::line(line);
  }
  if (findings.empty()) {
    output::line(console::paint("No problems found", console::Style{}.green()));
  } else {
    // For example, two errors and no warnings print "2 errors, 0 warnings".
    output::line(plural(counts.errors, "error") + ", " + plural(counts.warnings, "warning"));
  }
}

// A line of 0 and an empty setting become JSON null; the file is the display path.
void print_json(const std::string& file, const std::vector<Finding>& findings, Counts counts) {
  dialsmith_core::json::JsonWriter json;
  json.begin_object();
  json.key("file");
  json.string(file);
  json.key("findings");
  json.begin_array();
  for (const Finding& f : findings) {
    json.begin_object();
    json.key("line");
    if (f.line > 0) {
      json.unsigned_integer(f.line);
    } else {
      json.null();
    }
    json.key("setting");
    if (f.setting.empty()) {
      json.null();
    } else {
      json.string(f.setting);
    }
    json.key("severity");
    json.string(dialsmith_core::model::severity_word(f.severity));
    json.key("rule");
    json.string(f.rule);
    json.key("message");
    json.string(f.message);
    json.end_object();
  }
  json.end_array();
  json.key("errors");
  json.unsigned_integer(counts.errors);
  json.key("warnings");
  json.unsigned_integer(counts.warnings);
  json.end_object();
  output::line(json.str());
}

}  // namespace

// Standard output holds the report alone (log lines go to standard error);
// the status says whether WezTerm would refuse the file: 1 for an error, and
// under --strict for a warning too.
CommandResult handle_check(cli::CheckArgs args) {
  auto text = read_config_file(args.file);
  if (!text) return std::unexpected(std::move(text.error()));

  const std::vector<Finding> findings =
      dialsmith_core::model::check_config(*text, {.config_dir = dialsmith_core::model::config_directory(args.file)});
  const Counts counts = count(findings);
  const std::string file = display_path(args.file);
  if (args.format == "json") {
    print_json(file, findings, counts);
  } else {
    print_text(file, findings, counts);
  }
  // Returned after the report is already printed, so the report is complete whatever the status.
  // For example, 0 errors and 2 warnings give status 0, but status 1 under --strict.
  if (counts.errors > 0 || (args.strict && counts.warnings > 0)) return std::unexpected(FrontError::quiet(1));
  return {};
}

}  // namespace dialsmith::commands
