/*
 * Keeps a page's session as plain maps and vectors. observe rebuilds the current view of each
 * widget from a document and fixes each widget's opening value the first time it appears. record
 * pushes a page write onto the undo list and notes the value the page wrote. stepped and drop move
 * or discard the newest entry once the caller has checked it. yours compares the current, opening
 * and written values, json writes all of it out, and with_session splices that text into a
 * document.
 */
#include "serve/history.h"

#include <utility>

#include "dialsmith_core/text/json_writer.h"

namespace dialsmith::serve {

using dialsmith_core::widgets::traits::WidgetValue;

void PageSession::observe(const nlohmann::json& widgets) {
  // current_ is rebuilt from every document, so a widget absent from it loses its current entry,
  // while its opening value is kept.
  current_.clear();
  if (!widgets.is_array()) return;
  for (const nlohmann::json& widget : widgets) {
    if (!widget.is_object()) continue;
    const auto id = widget.find("id");
    if (id == widget.end() || !id->is_string()) continue;
    Seen seen;
    if (const auto value = widget.find("value"); value != widget.end()) seen.value = *value;
    if (const auto setting = widget.find("setting"); setting != widget.end() && setting->is_string()) {
      seen.setting = setting->get<std::string>();
    }
    const auto label = widget.find("label");
    const auto key = widget.find("key");
    // The label falls back from a non-empty label to the key, then to the id: label "" with key
    // "gain" gives "gain".
    if (label != widget.end() && label->is_string() && !label->get_ref<const std::string&>().empty()) {
      seen.label = label->get<std::string>();
    } else if (key != widget.end() && key->is_string()) {
      seen.label = key->get<std::string>();
    } else {
      seen.label = id->get<std::string>();
    }
    const std::string& name = id->get_ref<const std::string&>();
    // try_emplace keeps the first value ever seen: a widget seen with 1 and then 2 keeps opening
    // 1, while current_ takes 2.
    opening_.try_emplace(name, seen.value);
    current_.insert_or_assign(name, std::move(seen));
  }
}

const PageSession::Seen* PageSession::current(const std::string& id) const {
  const auto found = current_.find(id);
  return found == current_.end() ? nullptr : &found->second;
}

const nlohmann::json* PageSession::opening(const std::string& id) const {
  const auto found = opening_.find(id);
  return found == opening_.end() ? nullptr : &found->second;
}

const std::string* PageSession::opening_literal(const std::string& id) const {
  const auto found = opening_literal_.find(id);
  return found == opening_literal_.end() ? nullptr : &found->second;
}

void PageSession::record(HistoryEntry entry) {
  // The opening literal is set the first time a write starts from the opening value, and is never
  // replaced after that.
  if (!opening_literal_.contains(entry.id)) {
    if (const nlohmann::json* first = opening(entry.id); first && *first == entry.before) {
      opening_literal_.emplace(entry.id, entry.before_literal);
    }
  }
  page_value_.insert_or_assign(entry.id, entry.after);
  // A new write leaves the redo entries unreachable, so they are discarded.
  redo_.clear();
  undo_.push_back(std::move(entry));
  // The oldest entry, at the front, goes first once the list passes MAX_ENTRIES.
  if (undo_.size() > MAX_ENTRIES) undo_.erase(undo_.begin());
}

const HistoryEntry* PageSession::newest(Direction direction) const {
  const std::vector<HistoryEntry>& list = direction == Direction::Undo ? undo_ : redo_;
  return list.empty() ? nullptr : &list.back();
}

void PageSession::stepped(Direction direction) {
  std::vector<HistoryEntry>& from = direction == Direction::Undo ? undo_ : redo_;
  std::vector<HistoryEntry>& to = direction == Direction::Undo ? redo_ : undo_;
  if (from.empty()) return;
  HistoryEntry entry = std::move(from.back());
  from.pop_back();
  // Undo leaves the widget at before and redo at after; page_value_ follows, so yours stays in
  // step.
  page_value_.insert_or_assign(entry.id, direction == Direction::Undo ? entry.before : entry.after);
  to.push_back(std::move(entry));
  if (to.size() > MAX_ENTRIES) to.erase(to.begin());
}

void PageSession::drop(Direction direction) {
  std::vector<HistoryEntry>& list = direction == Direction::Undo ? undo_ : redo_;
  if (!list.empty()) list.pop_back();
}

void PageSession::clear() {
  undo_.clear();
  redo_.clear();
  // opening_, opening_literal_ and current_ survive a clear.
  page_value_.clear();
}

std::vector<std::string> PageSession::yours() const {
  std::vector<std::string> ids;
  for (const auto& [id, written] : page_value_) {
    const Seen* now = current(id);
    const nlohmann::json* first = opening(id);
    // The page wrote 3 over opening 1: the widget is yours while the document shows 3, and not
    // once it shows 5 (an editor) or 1 (the opening). A widget absent from current_ is never
    // listed.
    if (now != nullptr && now->value == written && (first == nullptr || *first != written)) ids.push_back(id);
  }
  return ids;
}

std::string PageSession::json(std::size_t depth) const {
  dialsmith_core::json::JsonWriter out;
  out.continue_at(depth);
  out.begin_object();
  out.key("opening");
  out.begin_object();
  for (const auto& [id, value] : opening_) {
    out.key(id);
    out.value(value);
  }
  out.end_object();
  out.key("yours");
  out.begin_array();
  for (const std::string& id : yours()) out.string(id);
  out.end_array();
  // Both lists are written oldest first, each entry with only its id and label.
  for (const auto& [name, list] : {std::pair{"undo", &undo_}, std::pair{"redo", &redo_}}) {
    out.key(name);
    out.begin_array();
    for (const HistoryEntry& entry : *list) {
      out.begin_object();
      out.key("id");
      out.string(entry.id);
      out.key("label");
      out.string(entry.label);
      out.end_object();
    }
    out.end_array();
  }
  out.end_object();
  return out.take();
}

std::optional<WidgetValue> widget_value_of(const nlohmann::json& value) {
  // get<double> turns an integer 3 into 3.0.
  if (value.is_number()) return WidgetValue::number(value.get<double>());
  if (value.is_string()) return WidgetValue::string(value.get<std::string>());
  if (value.is_boolean()) return WidgetValue::boolean(value.get<bool>());
  return std::nullopt;
}

std::string with_session(const std::string& document, const std::string& session) {
  // The last '}' is taken as the object's closing brace; text without one comes back unchanged.
  const std::size_t close = document.rfind('}');
  if (close == std::string::npos) return document;
  std::size_t end = close;
  while (end > 0 && (document[end - 1] == '\n' || document[end - 1] == ' ')) --end;
  // A '{' before the trailing blanks means an empty object, which gets no comma: "{\n}" becomes
  // "{\n  \"session\": S\n}".
  const bool empty = end > 0 && document[end - 1] == '{';
  std::string out = document.substr(0, end);
  out += empty ? "\n  \"session\": " : ",\n  \"session\": ";
  out += session;
  out += '\n';
  // The brace and everything after it are copied as they were.
  out.append(document, close, std::string::npos);
  return out;
}

}  // namespace dialsmith::serve
