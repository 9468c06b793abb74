// The front end's error: a chain of messages, the outermost first, then its
// causes from the outermost inward. Command handlers return it; start-up
// prints it as the error report on standard error:
//
//   Error: Failed to read configuration file
//
//   Caused by:
//       No such file or directory (os error 2)
//
// With two or more causes each cause line starts with its index from 0,
// right-aligned in five columns ("    0: ...").
//
// A quiet error carries only an exit status: the command has already printed
// what it found (validate --strict, inspect of a file that does not scan), so
// nothing is reported and the process ends with that status.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/base/error.h"

namespace dialsmith {

class FrontError {
 public:
  explicit FrontError(std::string message) : message_(std::move(message)) {}

  // A core error as it is: its display text, no cause (it has none).
  static FrontError from(const dialsmith_core::DialsmithError& error) { return FrontError(error.message()); }

  // This error wrapped under a context message, which becomes the outermost.
  FrontError context(std::string message) &&;

  // Ends the process with `status` and no report.
  static FrontError quiet(int status) {
    FrontError error{std::string()};
    error.status_ = status;
    error.quiet_ = true;
    return error;
  }

  bool is_quiet() const { return quiet_; }
  // The exit status: 1 for a reported error.
  int status() const { return status_; }

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }

  // The full report, ending with a line break.
  std::string report() const;

 private:
  std::string message_;
  std::vector<std::string> causes_;
  int status_ = 1;
  bool quiet_ = false;
};

// Wraps an error under a context message: with_context("Failed to ...", error).
inline FrontError with_context(std::string message, FrontError cause) {
  return std::move(cause).context(std::move(message));
}
inline FrontError with_context(std::string message, const dialsmith_core::DialsmithError& cause) {
  return with_context(std::move(message), FrontError::from(cause));
}

// The report of a command that ran out of memory, written as it is: making
// a report may itself need memory that is no longer there.
inline constexpr std::string_view kOutOfMemoryReport =
    "Error: out of memory\n\nCaused by:\n    Cannot allocate memory (os error 12)\n";

// The outcome of a command handler.
using CommandResult = std::expected<void, FrontError>;

}  // namespace dialsmith
