// The page's session, kept by the server for as long as it runs, so a reload
// of the page keeps it: the value each widget had when the server first saw
// it (its opening value), the page's writes as an undo list and a redo list,
// and the value the page last wrote for each widget.
//
// Contract:
//   - `observe` takes every new document's widgets; a widget seen for the
//     first time gets its value then as its opening value.
//   - `record` takes one page write (a PUT that changed the file): it goes on
//     the undo list and the redo list is cleared. The lists keep at most
//     MAX_ENTRIES entries, the oldest going first.
//   - An entry is stepped (undone or redone) only while its widget still holds
//     the value the step expects (`after` to undo, `before` to redo); a value
//     changed in an editor since makes the entry unusable, and the server drops
//     it (`drop`), so the entries below it stay reachable.
//   - "yours" are the widgets whose current value is the one the page last
//     wrote and differs from the opening value: a change made in an editor is
//     never the page's.
//   - Plain data: no I/O and no lock; ServeState holds it under its own.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/widgets/traits.h"

namespace dialsmith::serve {

struct HistoryEntry {
  std::string id;       // the widget's id
  std::string setting;  // its full setting name
  std::string label;    // its label as the document gives it
  nlohmann::json before;  // the widget's value before the write, as the document gave it
  nlohmann::json after;   // ... and after it
  // The literals the file held for them, so a step puts back the very bytes.
  std::string before_literal;
  std::string after_literal;
};

enum class Direction { Undo, Redo };

class PageSession {
 public:
  static constexpr std::size_t MAX_ENTRIES = 500;

  // What a document says of one widget.
  struct Seen {
    nlohmann::json value;
    std::string setting;
    std::string label;
  };

  // A new document's "widgets" array (anything else: no widgets).
  void observe(const nlohmann::json& widgets);
  const Seen* current(const std::string& id) const;
  const nlohmann::json* opening(const std::string& id) const;
  // The literal the file held for the opening value, when the page's first
  // write of the widget started from it.
  const std::string* opening_literal(const std::string& id) const;

  void record(HistoryEntry entry);
  const HistoryEntry* newest(Direction direction) const;
  // The newest entry of `direction`'s list moved to the other list, after it
  // was written.
  void stepped(Direction direction);
  // The newest entry of `direction`'s list dropped: it can no longer be applied.
  void drop(Direction direction);
  // After a revert: both lists and the page's values are forgotten.
  void clear();

  std::vector<std::string> yours() const;

  // The session object: {"opening", "yours", "undo", "redo"}, written for a
  // place inside a document at `depth` open containers.
  std::string json(std::size_t depth) const;

 private:
  std::map<std::string, nlohmann::json> opening_;
  std::map<std::string, std::string> opening_literal_;
  std::map<std::string, Seen> current_;
  std::map<std::string, nlohmann::json> page_value_;  // the value the page last wrote, by id
  std::vector<HistoryEntry> undo_;
  std::vector<HistoryEntry> redo_;
};

// The value a page sends or a document holds, as the edit engine takes it:
// a number, a text or true/false; nullopt for anything else.
std::optional<dialsmith_core::widgets::traits::WidgetValue> widget_value_of(const nlohmann::json& value);

// `document` (a JSON object's text) with `"session": <session>` as its last
// member; the rest of its bytes as they were.
std::string with_session(const std::string& document, const std::string& session);

}  // namespace dialsmith::serve
