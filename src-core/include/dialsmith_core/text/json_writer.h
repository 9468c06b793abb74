// Our JSON writer. Every JSON text the system prints goes through it, so the
// layout and the number forms are the same everywhere:
//
//   - two spaces of indentation per level, one member or element per line,
//     ": " between a key and its value, "[]" and "{}" for empty containers;
//   - strings escaped as JSON requires (quote, backslash, control characters);
//     DEL, the C1 controls and the bidirectional formatting characters (the
//     other characters text::is_terminal_unsafe names) as \u007f, \u0080,
//     \u202e, so the text is safe on a terminal; every other character is
//     written as it is;
//   - doubles through text::json_number ("8.0", "0.00001", "1e16"), non-finite
//     doubles as null; integers as integers.
//
// Records are streamed member by member in field order (begin_object, key,
// value..., end_object); generic values (nlohmann::json, whose objects keep
// their keys sorted) are written with value().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace dialsmith_core::json {

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member of the current object.
  void key(std::string_view name);

  void string(std::string_view text);
  void number(double value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void boolean(bool value);
  void null();
  void value(const nlohmann::json& value);

  // For a value that goes inside a larger document written elsewhere, within
  // `depth` open containers: the next value gets no separator (it continues
  // the caller's line) and its inner lines are indented for that depth.
  void continue_at(std::size_t depth);

  // The text written so far (no trailing line break).
  const std::string& str() const { return out_; }
  // Hands the text written so far over and goes on with an empty buffer, so a
  // long document can be passed on piece by piece while it is written.
  std::string take() { return std::exchange(out_, {}); }
  // Hands the text written so far to `sink` (as a view, valid during the
  // call) and goes on with the same buffer emptied: a document passed on in
  // many pieces reuses one buffer instead of growing a new one per piece.
  template <typename Sink>
  void drain(Sink&& sink) {
    sink(std::string_view(out_));
    out_.clear();
  }

 private:
  void before_value();
  void end_container(char close);

  std::string out_;
  // One entry per open container: how many members or elements it holds so far.
  std::vector<std::size_t> counts_;
  bool after_key_ = false;
};

// The pretty text of a generic JSON value.
std::string to_pretty_string(const nlohmann::json& value);

// Appends `text` as a JSON string literal (with quotes) to `out`.
void append_json_string(std::string& out, std::string_view text);

// The most bytes the literal of a text of `size` bytes takes: every byte
// may become a six-byte escape, plus the quotes.
constexpr std::size_t json_string_bound(std::size_t size) { return 6 * size + 2; }

// Writes the literal of `text` at `out`, which has room for
// json_string_bound(text.size()) bytes; returns the end of what it wrote.
char* write_json_string(char* out, std::string_view text);

}  // namespace dialsmith_core::json
