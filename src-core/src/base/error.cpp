/*
 * Builds DialsmithError values of each kind and turns them into readable messages. Each factory
 * stores its main text (a message, parameter name or path) in text_. Only invalid_parameter also
 * fills detail_, and only parse records a position; the others pass 0. message() puts a prefix
 * chosen by kind_ in front of these fields, and kind_name gives the kind's name as text.
 */
#include "dialsmith_core/base/error.h"

#include <string>


namespace dialsmith_core {

DialsmithError DialsmithError::parse(std::string message, std::size_t position) {
  // The position appears only in Parse messages, e.g. parse("x", 12) gives "Parse error at
  // position 12: x".
  return DialsmithError(Kind::Parse, std::move(message), {}, position);
}
DialsmithError DialsmithError::io(std::string message) { return DialsmithError(Kind::Io, std::move(message), {}, 0); }
DialsmithError DialsmithError::config(std::string message) {
  return DialsmithError(Kind::Config, std::move(message), {}, 0);
}
DialsmithError DialsmithError::invalid_decoration(std::string message) {
  return DialsmithError(Kind::InvalidDecoration, std::move(message), {}, 0);
}
DialsmithError DialsmithError::missing_parameter(std::string param) {
  return DialsmithError(Kind::MissingParameter, std::move(param), {}, 0);
}
DialsmithError DialsmithError::invalid_parameter(std::string_view param, std::string_view message) {
  return DialsmithError(Kind::InvalidParameter, std::string(param), std::string(message), 0);
}
// This overload moves an rvalue message into detail_ instead of copying it.
DialsmithError DialsmithError::invalid_parameter(std::string_view param, std::string&& message) {
  return DialsmithError(Kind::InvalidParameter, std::string(param), std::move(message), 0);
}
DialsmithError DialsmithError::file_not_found(std::string path) {
  return DialsmithError(Kind::FileNotFound, std::move(path), {}, 0);
}
DialsmithError DialsmithError::permission_denied(std::string path) {
  return DialsmithError(Kind::PermissionDenied, std::move(path), {}, 0);
}

// Each name is a string literal, so the returned view stays valid for the whole program.
std::string_view kind_name(DialsmithError::Kind kind) {
  using Kind = DialsmithError::Kind;
  switch (kind) {
    case Kind::Parse: return "Parse";
    case Kind::Io: return "Io";
    case Kind::Config: return "Config";
    case Kind::InvalidDecoration: return "InvalidDecoration";
    case Kind::MissingParameter: return "MissingParameter";
    case Kind::InvalidParameter: return "InvalidParameter";
    case Kind::FileNotFound: return "FileNotFound";
    case Kind::PermissionDenied: return "PermissionDenied";
  }
  // Reached only for a value that is none of the listed enumerators.
  return "Unknown";
}

std::string DialsmithError::message() const {
  switch (kind_) {
    case Kind::Parse: return "Parse error at position " + std::to_string(position_) + ": " + text_;
    case Kind::Io: return "IO error: " + text_;
    case Kind::Config: return "Config error: " + text_;
    case Kind::InvalidDecoration: return "Invalid decoration: " + text_;
    case Kind::MissingParameter: return "Missing required parameter: " + text_;
    // Example: invalid_parameter("step", "must be positive") gives "Invalid parameter value for
    // 'step': must be positive".
    case Kind::InvalidParameter: return "Invalid parameter value for '" + text_ + "': " + detail_;
    case Kind::FileNotFound: return "File not found: " + text_;
    case Kind::PermissionDenied: return "Permission denied: " + text_;
  }
  // A value outside the listed kinds gives the bare text with no prefix.
  return text_;
}


}  // namespace dialsmith_core
