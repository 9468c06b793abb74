#include "app/front_error.h"

#include <fmt/format.h>

#include "app/logging.h"

namespace dialsmith {
namespace {

// Appends `text`, indenting every line after the first by `indent` spaces.
// Messages may carry text from the user's file: control characters that could
// drive the terminal are shown escaped.
void append_indented(std::string& out, const std::string& text, std::size_t indent) {
  for (char c : logging::escape_terminal_controls(text)) {
    out += c;
    if (c == '\n') out.append(indent, ' ');
  }
}

}  // namespace

FrontError FrontError::context(std::string message) && {
  FrontError outer(std::move(message));
  outer.causes_.reserve(causes_.size() + 1);
  outer.causes_.push_back(std::move(message_));
  for (auto& cause : causes_) outer.causes_.push_back(std::move(cause));
  return outer;
}

std::string FrontError::report() const {
  std::string out = "Error: ";
  append_indented(out, message_, 0);
  out += '\n';
  if (causes_.empty()) return out;
  out += "\nCaused by:\n";
  if (causes_.size() == 1) {
    out += "    ";
    append_indented(out, causes_.front(), 4);
    out += '\n';
    return out;
  }
  for (std::size_t index = 0; index < causes_.size(); ++index) {
    out += fmt::format("{:>5}: ", index);
    append_indented(out, causes_[index], 7);
    out += '\n';
  }
  return out;
}

}  // namespace dialsmith
