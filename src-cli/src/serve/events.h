// The event stream of GET /api/events: one "version" event when the stream
// opens and one each time the file's version changes afterwards.
//
//   event: version
//   data: {"version": "3f2a..."}
//
// Versions that come and go between two polls are not all reported: a client
// learns the newest, which is all it needs to fetch the document.
#pragma once

#include <string>

#include "serve/http/http_types.h"
#include "serve/state.h"

namespace dialsmith::serve {

class VersionFeed final : public EventFeed {
 public:
  explicit VersionFeed(const ServeState& state) : state_(state) {}
  std::string poll() override;

 private:
  const ServeState& state_;
  std::string sent_;  // the last version sent
};

// The text of one version event, with the blank line that ends it.
std::string version_event(std::string_view version);

}  // namespace dialsmith::serve
