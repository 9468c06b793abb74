// A unified diff of two texts, for the dry runs of `set` and `annotate`.
#pragma once

#include <string>
#include <string_view>

namespace dialsmith_core::edit {

// The unified diff (three lines of context, "--- a/NAME" and "+++ b/NAME"
// headers) of two versions of the file called `name`; empty when the texts
// are equal. Lines keep their own line ends (a CRLF line shows its "\r").
std::string unified_diff(std::string_view name, std::string_view old_text, std::string_view new_text);

}  // namespace dialsmith_core::edit
