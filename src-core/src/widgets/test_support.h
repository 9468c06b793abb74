// Helpers shared by the widget tests (a header only, so nothing of it enters
// the library): the expected kind, parameter and message of an error, the
// checks against them, and readable failure output for DialsmithError.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/text/error_dump.h"

namespace dialsmith_core {
// Readable failure output for error comparisons.
inline void PrintTo(const DialsmithError& error, std::ostream* os) { *os << text::dump_error(error); }
}  // namespace dialsmith_core

namespace dialsmith_core::widgets::test_support {

struct ExpectedError {
  DialsmithError::Kind kind;
  std::string param;    // text(): the parameter's name
  std::string message;  // detail(): empty for a missing parameter
};

inline constexpr auto Missing = DialsmithError::Kind::MissingParameter;
inline constexpr auto Invalid = DialsmithError::Kind::InvalidParameter;

// Checks kind, parameter and message; `context` names the case in failure output.
inline void expect_error(const DialsmithError& error, const ExpectedError& expected,
                         const std::string& context = "") {
  EXPECT_EQ(error.kind(), expected.kind) << context;
  EXPECT_EQ(error.text(), expected.param) << context;
  EXPECT_EQ(error.detail(), expected.message) << context;
}

// Checks a result against `expected`: that error when given, otherwise a
// value. Returns whether there is a value for the caller to inspect further.
template <typename T>
[[nodiscard]] bool expect_outcome(const Result<T>& result, const std::optional<ExpectedError>& expected,
                                  const std::string& context = "") {
  const std::string prefix = context.empty() ? "" : context + ": ";
  if (!expected) {
    if (!result) ADD_FAILURE() << prefix << "failed: " << result.error().message();
    return result.has_value();
  }
  if (result) {
    ADD_FAILURE() << prefix << "succeeded where this error was expected: " << expected->message;
  } else {
    expect_error(result.error(), *expected, context);
  }
  return false;
}

}  // namespace dialsmith_core::widgets::test_support
