// The decorator parser's quick path (private to the decorator layer; the
// public faces are check_decorator_line and append_annotation_json in
// parser.h, which take it first), for the commands that go through many
// decorators (validate's count, parse's JSON): one pass over the bytes of a
// decorator line with no token, no value and no Annotation built.
//
// It knows the common shapes only, and says so: every function answers
// either with the general parser's own result or with "not known here", and
// the caller then takes the general parser (parser.h). It never answers for
// a decorator the general parser rejects, nor for one whose JSON it would
// write differently: repeated parameter or object keys, very deep nesting and
// every error are left to the general parser.
//
// What it buys: parse's JSON and validate's count of a 12 MB file in well
// under half the time `luac5.4 -p` takes on it; on a real configuration it
// makes no visible difference. The simple path is the general parser alone
// (lexer, parser, Annotation, JsonWriter), which quick_decorator_test holds
// this file to, answer for answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dialsmith_core::parser {

// True when `check_decorator_line(line)` succeeds; false when that is not
// known here (the decorator may still be valid).
bool quick_check_decorator_line(std::string_view line);

// Appends to `out` the JSON text that `ast::write_json` gives for the
// annotation of `parse_decorator_line(line)`, as our JSON writer lays it out
// for a value inside `depth` open containers (its first line continues the
// caller's line; its later lines are indented for that depth). Returns false,
// with `out` as it was, when that is not known here.
bool quick_annotation_json(std::string_view line, std::size_t depth, std::string& out);

}  // namespace dialsmith_core::parser
