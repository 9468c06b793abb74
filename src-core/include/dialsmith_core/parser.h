// The decorator parser and the configuration scanner.
//
// `parse_decorator_line` turns one decorator comment ("-- @ui:slider(min=8,
// max=72)") into a validated Annotation. `parse_annotations` finds the
// annotated settings between the tuner markers of a configuration file and
// pairs each decorator with the assignment below it; a decorator that fails to
// parse becomes a warning event (target dialsmith_core::parser) and is skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/ast.h"
#include "dialsmith_core/error.h"
#include "dialsmith_core/lexer.h"

namespace dialsmith_core::json {
class JsonWriter;
}

namespace dialsmith_core::parser {

// Lists and objects may nest this deep inside one decorator; the bracket that
// goes deeper is a Parse error.
inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

class Parser {
 public:
  explicit Parser(std::vector<lexer::Token> tokens);

  Result<ast::Annotation> parse_annotation();
  Result<std::pair<std::string, ast::ParamValue>> parse_parameter();
  Result<ast::ParamValue> parse_value();
  Result<ast::ParamValue> parse_object();
  Result<lexer::Token> consume_token(lexer::TokenType expected);

 private:
  const lexer::Token& current_token() const;
  Result<ast::ParamValue> parse_value_at_depth(std::size_t depth);
  Result<ast::ParamValue> parse_list(std::size_t depth);
  Result<ast::ParamValue> parse_object_at_depth(std::size_t depth);

  std::vector<lexer::Token> tokens_;
  std::size_t current_ = 0;
};

Result<ast::Annotation> parse_decorator_line(std::string_view line);

// One annotated setting.
struct ConfigEntry {
  std::string key;
  std::string value;
  ast::Annotation annotation;
  std::string decorator;
};

Result<std::vector<ConfigEntry>> parse_annotations(std::string_view text);

// Writes the JSON form: {"key", "value", "annotation", "decorator"}.
void write_json(json::JsonWriter& writer, const ConfigEntry& entry);
// The pretty JSON array of entries ("[]" when empty), without a final line break.
std::string to_json_string(const std::vector<ConfigEntry>& entries);
// The same text handed to `write` in pieces of whole entries, so a long list
// never holds its whole JSON text in memory.
void write_json_array(const std::vector<ConfigEntry>& entries, const std::function<void(std::string_view)>& write);

}  // namespace dialsmith_core::parser
