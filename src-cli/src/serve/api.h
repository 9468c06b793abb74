// The server's routes: the embedded page and the API the page uses.
//
//   GET /, /index.html, /app.js, /style.css   the embedded page; "/?token=T"
//                                             with the right token sets the cookie;
//                                             asked for with the token (address or
//                                             cookie), the page holds the document
//                                             (serve/assets.h, page_with_document)
//   GET /api/config                           the inspect document with "version" and
//                                             "session" (serve/history.h)
//   PUT /api/widgets/{id}                     {"value": ..., "version": "..."}
//   POST /api/undo, /api/redo, /api/revert    {"version": "..."}: undo the page's newest
//                                             write, redo the newest undone one, put back
//                                             every opening value the page changed
//                                             (serve/state.h); 200 new document, 409
//                                             current document (stale version) or
//                                             {"error", "version", "session"} (the setting
//                                             was changed elsewhere), 404 {"error", ...}
//                                             when there is nothing to do
//   GET /api/fonts                            {"fonts": [{"name": ..., "monospaced": ...}]}:
//                                             the installed families, sorted by name
//   GET /api/events                           Server-Sent Events: "version" events
//   GET /api/schemes                          the built-in colour scheme catalogue
//                                             (gzip when accepted, ETag, a day's cache)
//
// Checks, in order: the Host (403), a body over the limit (413), the token
// for /api (401), the Origin of a changing request (403), the route (404,
// 405). Every answer carries the security headers (a strict
// Content-Security-Policy, nosniff, no referrer, no caching except for the
// unchanging scheme catalogue).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "serve/access.h"
#include "serve/http/http_types.h"
#include "serve/state.h"

namespace dialsmith::serve {


inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

class Api {
 public:
  // `changed` runs after each write that changed the file (the server wakes
  // the event streams with it).
  Api(ServeState& state, Access access, std::function<void()> changed);

  // The answer to a request. An answer of some size made for it (the
  // document, the page holding it) is gzip-compressed when the client takes
  // gzip.
  Response handle(const Request& request) const;
  // The answer to a request known by its head alone (a client that waits
  // with `Expect: 100-continue`): the same refusal `handle` would give, or
  // nullopt when the body is wanted.
  std::optional<Response> check_head(const Request& head) const;

  const Access& access() const { return access_; }

 private:
  std::optional<Response> refusal(const Request& request, std::string_view path) const;
  Response route(const Request& request) const;
  Response page(const Request& request, std::string_view path, std::string_view query) const;
  Response put_widget(const Request& request, std::string_view id) const;
  Response history_step(const Request& request, std::string_view action) const;

  ServeState& state_;
  Access access_;
  std::function<void()> changed_;
};

}  // namespace dialsmith::serve
