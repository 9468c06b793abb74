// The dump form of errors (contract in error_dump.h).
#include "dialsmith_core/text/error_dump.h"

#include <string>

#include "dialsmith_core/text/quote.h"

namespace dialsmith_core::text {

// Builds "Kind { field: value }", where text() serves as message, param or path depending on the
// kind, and only InvalidParameter also reads detail(). For example, a parse error "bad" at
// position 11 gives Parse { message: "bad", position: 11 }.
std::string dump_error(const DialsmithError& error) {
  std::string out(kind_name(error.kind()));
  out += " { ";
  switch (error.kind()) {
    case DialsmithError::Kind::Parse:
      out += "message: ";
      append_debug_quoted(out, error.text());
      // The position is written unquoted as a decimal number, unlike the quoted texts.
      out += ", position: " + std::to_string(error.position());
      break;
    case DialsmithError::Kind::Io:
    case DialsmithError::Kind::Config:
    case DialsmithError::Kind::InvalidDecoration:
      out += "message: ";
      append_debug_quoted(out, error.text());
      break;
    case DialsmithError::Kind::MissingParameter:
      out += "param: ";
      append_debug_quoted(out, error.text());
      break;
    case DialsmithError::Kind::InvalidParameter:
      out += "param: ";
      append_debug_quoted(out, error.text());
      out += ", message: ";
      append_debug_quoted(out, error.detail());
      break;
    case DialsmithError::Kind::FileNotFound:
    case DialsmithError::Kind::PermissionDenied:
      out += "path: ";
      append_debug_quoted(out, error.text());
      break;
  }
  out += " }";
  return out;
}

}  // namespace dialsmith_core::text
