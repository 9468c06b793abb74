// The one error type of the core library.
//
// Every fallible core operation returns `Result<T>`: its value or exactly one
// `DialsmithError`. Nothing is thrown across the core API; an error travels up
// unchanged. Each kind has a fixed message text built from its fields
// (`message()`); its single-line dump form for diagnosis is
// text::dump_error (text/error_dump.h).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace dialsmith_core {

class DialsmithError {
 public:
  enum class Kind {
    Parse,
    Io,
    Config,
    InvalidDecoration,
    MissingParameter,
    InvalidParameter,
    FileNotFound,
    PermissionDenied,
  };

  static DialsmithError parse(std::string message, std::size_t position);
  static DialsmithError io(std::string message);
  static DialsmithError config(std::string message);
  static DialsmithError invalid_decoration(std::string message);
  static DialsmithError missing_parameter(std::string param);
  static DialsmithError invalid_parameter(std::string_view param, std::string_view message);
  static DialsmithError invalid_parameter(std::string_view param, std::string&& message);
  static DialsmithError invalid_parameter(std::string_view param, const char* message) {
    return invalid_parameter(param, std::string_view(message));
  }
  static DialsmithError file_not_found(std::string path);
  static DialsmithError permission_denied(std::string path);

  Kind kind() const { return kind_; }

  // The kind's first text field: `message`, `param` or `path`.
  const std::string& text() const { return text_; }
  // `message` of an InvalidParameter error; empty for every other kind.
  const std::string& detail() const { return detail_; }
  // `position` of a Parse error; 0 for every other kind.
  std::size_t position() const { return position_; }

  // The display text, e.g. "Parse error at position 11: Unexpected character: '-'".
  std::string message() const;

  friend bool operator==(const DialsmithError&, const DialsmithError&) = default;

 private:
  DialsmithError(Kind kind, std::string text, std::string detail, std::size_t position)
      : kind_(kind), text_(std::move(text)), detail_(std::move(detail)), position_(position) {}

  Kind kind_;
  std::string text_;
  std::string detail_;
  std::size_t position_ = 0;
};

// The name of a kind as the dump form writes it ("Parse", "InvalidParameter", ...).
std::string_view kind_name(DialsmithError::Kind kind);

template <typename T>
using Result = std::expected<T, DialsmithError>;

// Shorthand for returning an error from a function whose result is `Result<T>`.
inline std::unexpected<DialsmithError> fail(DialsmithError error) {
  return std::unexpected<DialsmithError>(std::move(error));
}

}  // namespace dialsmith_core
