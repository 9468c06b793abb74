#include "dialsmith_core/text/json_writer.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

#include "dialsmith_core/text/escape.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::json {

namespace {

// The bytes of `word` that may need escaping (a control character, a quote,
// a backslash, DEL or a byte of a multi-byte character), each flagged by its
// high bit. Bytes above the first flagged one may be flagged wrongly; the
// lowest flag is always right.
std::uint64_t may_need_escaping(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  const std::uint64_t below_space = (word - 0x20 * ones) & ~word & highs;
  return (word & highs) | below_space | has_zero(word ^ ('"' * ones)) | has_zero(word ^ ('\\' * ones)) |
         has_zero(word ^ (0x7F * ones));
}

}  // namespace

namespace {

// The characters of the literal of `text`, without its quotes.
char* write_json_characters(char* out, std::string_view text) {
  std::size_t run = 0;  // start of the current run of characters copied as they are
  auto copy_run = [&](std::size_t until) {
    std::memcpy(out, text.data() + run, until - run);
    out += until - run;
  };
  auto escape = [&](const char* sequence, std::size_t length) {
    std::memcpy(out, sequence, length);
    out += length;
  };
  auto escape_code = [&](unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    escape(buf, 6);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Runs of plain ASCII, the bulk of any text, are skipped eight bytes at
    // a time, up to the first byte that may need escaping.
    static_assert(std::endian::native == std::endian::little);
    while (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (const std::uint64_t flagged = may_need_escaping(word); flagged != 0) {
        i += static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
        break;
      }
      i += 8;
    }
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x7F) {
      // DEL, the C1 controls and the bidirectional formatting characters are
      // escaped too, so the JSON can be shown on a terminal as it is.
      const text::DecodedChar d = text::decode_utf8(text, i);
      if (!text::is_terminal_unsafe(d.code_point)) {
        i += d.length - 1;
        continue;
      }
      copy_run(i);
      run = i + d.length;
      i = run - 1;
      escape_code(static_cast<unsigned>(d.code_point));
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    copy_run(i);
    run = i + 1;
    switch (c) {
      case '"': escape("\\\"", 2); break;
      case '\\': escape("\\\\", 2); break;
      case '\b': escape("\\b", 2); break;
      case '\f': escape("\\f", 2); break;
      case '\n': escape("\\n", 2); break;
      case '\r': escape("\\r", 2); break;
      case '\t': escape("\\t", 2); break;
      default: escape_code(c);
    }
  }
  copy_run(text.size());
  return out;
}

}  // namespace

char* write_json_string(char* out, std::string_view text) {
  *out++ = '"';
  out = write_json_characters(out, text);
  *out++ = '"';
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  // Long texts go in pieces that end between characters, so the room made
  // in advance stays small whatever the text.
  constexpr std::size_t kPiece = 4096;
  if (text.size() <= kPiece) {
    const std::size_t start = out.size();
    out.resize_and_overwrite(start + json_string_bound(text.size()), [&](char* data, std::size_t) {
      return static_cast<std::size_t>(write_json_string(data + start, text) - data);
    });
    return;
  }
  out += '"';
  while (!text.empty()) {
    std::size_t length = std::min(kPiece, text.size());
    // Never between a byte and the continuation bytes after it.
    for (std::size_t back = 0; back < 3 && length < text.size() && length > 1 &&
                               (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
         ++back) {
      --length;
    }
    const std::size_t start = out.size();
    out.resize_and_overwrite(start + json_string_bound(length), [&](char* data, std::size_t) {
      return static_cast<std::size_t>(write_json_characters(data + start, text.substr(0, length)) - data);
    });
    text.remove_prefix(length);
  }
  out += '"';
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) out_ += ',';
  out_ += '\n';
  out_.append(counts_.size() * 2, ' ');
}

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
    case Type::discarded:
      null();
      break;
    case Type::object:
      begin_object();
      for (const auto& [k, v] : value.items()) {
        key(k);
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
