#include "serve/events.h"

#include "dialsmith_core/text/json_writer.h"

namespace dialsmith::serve {

std::string version_event(std::string_view version) {
  // The data of an event is one line, so it is written compactly here.
  std::string text = "event: version\ndata: {\"version\": ";
  dialsmith_core::json::append_json_string(text, version);
  text += "}\n\n";
  return text;
}

std::string VersionFeed::poll() {
  std::string version = state_.version();
  if (version == sent_) return {};
  sent_ = std::move(version);
  return version_event(sent_);
}

}  // namespace dialsmith::serve
