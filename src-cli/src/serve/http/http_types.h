// The server's view of HTTP, free of the HTTP library: a request as it
// arrived, and the response the routing gives back. http_server.cpp turns
// these into and out of Boost.Beast's types; everything else in the server
// (routing, access checks, state, events) works on these alone and can be
// tested without a socket.
#pragma once

#include <cstddef>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialsmith::serve {

// The largest request body the server reads; a larger one is answered 413.
inline constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method;  // "GET", "PUT", ...
  std::string target;  // path and query as sent: "/?token=ab12"
  std::vector<Header> headers;
  std::string body;
  // The body was longer than the server accepts; `body` is empty and the
  // connection is closed after the answer.
  bool body_too_large = false;

  // The first header of that name (compared without regard to case).
  std::optional<std::string_view> header(std::string_view name) const;
};

// The source of an event stream. The server calls `poll` when the stream
// opens and each time it is told that something changed; whatever text it
// returns (possibly none) is sent to the client as it is.
class EventFeed {
 public:
  virtual ~EventFeed() = default;
  virtual std::string poll() = 0;
};

struct Response {
  int status = 200;
  std::vector<Header> headers;
  std::string body;
  // Set for an event stream: the headers go out at once and the body is
  // whatever the feed yields, until the client leaves or the server stops.
  std::shared_ptr<EventFeed> events;
};

using Handler = std::function<Response(const Request&)>;

// Answers a request from its head alone (its `body` is empty), before the
// body is read: a refusal, or nullopt when the body is welcome. The server
// asks it when a client waits for leave to send the body (`Expect:
// 100-continue`), so a refused client is not made to upload for nothing.
using HeadCheck = std::function<std::optional<Response>(const Request&)>;

}  // namespace dialsmith::serve
