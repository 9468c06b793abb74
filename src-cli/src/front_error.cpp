/*
 * Builds an error whose earlier messages become its causes, and renders the message with those
 * causes as text. The newest message comes first, then the causes from most recent to innermost.
 */
#include "front_error.h"

#include <fmt/format.h>

namespace dialsmith {
namespace {

// Appends `text`, indenting every line after the first by `indent` spaces.
void append_indented(std::string& out, const std::string& text, std::size_t indent) {
  for (char c : text) {
    out += c;
    if (c == '\n') out.append(indent, ' ');
  }
}

}  // namespace

// Moves this error under a new message: its old message becomes the first cause, ahead of the
// causes it already had, so repeated wrapping keeps the order outermost to innermost.
FrontError FrontError::context(std::string message) && {
  FrontError outer(std::move(message));
  outer.causes_.reserve(causes_.size() + 1);
  outer.causes_.push_back(std::move(message_));
  for (auto& cause : causes_) outer.causes_.push_back(std::move(cause));
  return outer;
}

std::string FrontError::report() const {
  std::string out = "Error: ";
  out += message_;
  out += '\n';
  if (causes_.empty()) return out;
  out += "\nCaused by:\n";
  if (causes_.size() == 1) {
    out += "    ";
    append_indented(out, causes_.front(), 4);
    out += '\n';
    return out;
  }
  // Each cause is numbered from 0, right-aligned in five columns; with ": " that makes seven, so
  // continuation lines are indented seven to line up, as in "    0: text".
  for (std::size_t index = 0; index < causes_.size(); ++index) {
    out += fmt::format("{:>5}: ", index);
    append_indented(out, causes_[index], 7);
    out += '\n';
  }
  return out;
}

}  // namespace dialsmith
