/*
 * Finds a request's header by name, with ASCII case ignored.
 */
#include "serve/http/http_types.h"

#include <algorithm>
#include <cctype>

namespace dialsmith::serve {

std::optional<std::string_view> Request::header(std::string_view name) const {
  const auto same = [&](const Header& header) {
    return std::ranges::equal(header.name, name, [](char a, char b) {
      // Characters go through unsigned char so tolower never sees a negative value; ranges::equal
      // also requires equal lengths.
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  const auto found = std::ranges::find_if(headers, same);
  if (found == headers.end()) return std::nullopt;
  return std::string_view(found->value);
}

}  // namespace dialsmith::serve
