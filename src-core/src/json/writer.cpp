#include "dialsmith_core/json/writer.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "dialsmith_core/text/escape.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::json {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  // Unchanged bytes are appended in runs rather than one at a time; the pending run is flushed
  // before each escape and once more after the loop.
  std::size_t run = 0;  // start of the current run of characters copied as they are
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x7F) {
      // DEL, the C1 controls and the bidirectional formatting characters are
      // escaped too, so the JSON can be shown on a terminal as it is.
      const text::DecodedChar d = text::decode_utf8(text, i);
      if (!text::is_terminal_unsafe(d.code_point)) {
        // A character that needs no escape is kept whole: i moves to its last byte and the loop's
        // ++i steps past it.
        i += d.length - 1;
        continue;
      }
      out.append(text, run, i - run);
      // The run restarts after all d.length bytes of the escaped character, and i is set one
      // before that so that ++i lands there.
      run = i + d.length;
      i = run - 1;
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(d.code_point));
      out += buf;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      }
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

// Writes nothing at top level, where counts_ is empty. The second element at depth 2 gets ",\n"
// and four spaces.
void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  // The post-increment both counts this value and tells whether one came before it.
  if (counts_.back()++ > 0) out_ += ',';
  out_ += '\n';
  out_.append(counts_.size() * 2, ' ');
}

// Acts as if depth containers are open, each already holding a value, and a key was just written.
// The next value then gets no separator, and later ones get a comma.
void JsonWriter::continue_at(std::size_t depth) {
  counts_.assign(depth, 1);
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  counts_.push_back(0);
}

void JsonWriter::end_container(char close) {
  // Needs a matching begin call, because counts_ must not be empty. A container with values closes
  // on its own line at the parent's indent, and an empty one closes right after its opener as []
  // or {}.
  std::size_t count = counts_.back();
  counts_.pop_back();
  if (count > 0) {
    out_ += '\n';
    out_.append(counts_.size() * 2, ' ');
  }
  out_ += close;
}

void JsonWriter::end_object() { end_container('}'); }

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  counts_.push_back(0);
}

void JsonWriter::end_array() { end_container(']'); }

void JsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonWriter::number(double value) {
  before_value();
  out_ += text::json_number(value);  // "null" for non-finite values
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    // Discarded values, like binary ones below, have no JSON form and are written as null.
    case Type::discarded:
      null();
      break;
    case Type::object:
      begin_object();
      for (const auto& [k, v] : value.items()) {
        key(k);
        // this-> is needed because the parameter named value hides the member function.
        this->value(v);
      }
      end_object();
      break;
    case Type::array:
      begin_array();
      for (const auto& element : value) this->value(element);
      end_array();
      break;
    case Type::string:
      string(value.get_ref<const std::string&>());
      break;
    case Type::boolean:
      boolean(value.get<bool>());
      break;
    case Type::number_integer:
      integer(value.get<std::int64_t>());
      break;
    case Type::number_unsigned:
      unsigned_integer(value.get<std::uint64_t>());
      break;
    case Type::number_float:
      number(value.get<double>());
      break;
    case Type::binary:
      null();
      break;
  }
}

std::string to_pretty_string(const nlohmann::json& value) {
  JsonWriter writer;
  writer.value(value);
  return writer.take();
}

}  // namespace dialsmith_core::json
