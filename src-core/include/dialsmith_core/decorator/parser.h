// The decorator parser.
//
// `parse_decorator_line` turns one decorator comment ("-- @ui:slider(min=8,
// max=72)") into a validated Annotation. Finding the decorators of a file is
// the scanner's job (scan/scanner.h), not this layer's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/decorator/lexer.h"

namespace dialsmith_core::parser {

// Every decorator comment starts with these bytes.
inline constexpr std::string_view DECORATOR_PREFIX = "-- @ui:";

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

  std::vector<lexer::Token> tokens_;
  std::size_t current_ = 0;
};

Result<ast::Annotation> parse_decorator_line(std::string_view line);

// What `parse_decorator_line` would return, without its annotation: success,
// or the same error. Builds nothing, so a scan that only counts or validates
// decorators allocates nothing for them.
Result<void> check_decorator_line(std::string_view line);

// Whether `check_decorator_line(line)` succeeds.
bool decorator_line_parses(std::string_view line);

// Appends to `out` the JSON text that `ast::write_json` gives for the
// annotation of `parse_decorator_line(line)`, as our JSON writer lays it out
// for a value inside `depth` open containers (its first line continues the
// caller's line; its later lines are indented for that depth). On a parse
// error `out` is left as it was and the error is returned.
Result<void> append_annotation_json(std::string_view line, std::size_t depth, std::string& out);

}  // namespace dialsmith_core::parser
