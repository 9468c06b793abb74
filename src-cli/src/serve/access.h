// Who may use the server.
//
//   - Every /api request carries the access token: "Authorization: Bearer
//     <token>", or the cookie the server sets when the page is opened with
//     "/?token=<token>". Tokens are compared in constant time.
//   - The Host header names the server's own address and port; anything else
//     is refused (a page of another site reaching us through DNS rebinding).
//     A loopback server answers to 127.0.0.1, localhost and [::1]; a server
//     on every address (0.0.0.0, ::) to localhost and to any address written
//     as digits, which DNS rebinding cannot produce; any other server to its
//     own address.
//   - A request that changes something and carries an Origin must come from
//     the server's own origin: "http://" and the Host it was sent to.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "serve/http/http_types.h"

namespace dialsmith::serve {

// The token cookie's name is this prefix and the port ("dialsmith_token_5173"):
// cookies are shared by every port of a host, so two servers on one machine
// would otherwise overwrite each other's token.
inline constexpr std::string_view TOKEN_COOKIE = "dialsmith_token_";

struct ServerAddress {
  std::string host;  // the bound address as text: "127.0.0.1", "::1", "0.0.0.0"
  std::uint16_t port = 0;
  bool loopback = false;
  bool unspecified = false;  // 0.0.0.0 or ::
};

class Access {
 public:
  Access(std::string token, ServerAddress address);

  const std::string& token() const { return token_; }
  const ServerAddress& address() const { return address_; }

  // The address to open: "http://127.0.0.1:5173/?token=<token>"; the
  // loopback address for a server on every address.
  std::string page_url() const;
  // "dialsmith_token_<port>".
  std::string cookie_name() const;
  // The value of the Set-Cookie header that hands the token to the page.
  std::string token_cookie() const;

  bool host_allowed(std::string_view host_header) const;
  // `origin` from a changing request, compared with the Host it was sent to.
  static bool origin_allowed(std::string_view origin, std::string_view host_header);
  // Whether the request carries the token, as a bearer header or the cookie.
  bool request_has_token(const Request& request) const;
  // Constant-time comparison with the token.
  bool token_matches(std::string_view candidate) const;

 private:
  std::string token_;
  ServerAddress address_;
};

// 128 random bits from the system, as 32 lower-case hex digits; the error is
// the system's message.
std::expected<std::string, std::string> random_token();

// The address as it is written in a URL or a Host header: IPv6 in brackets.
std::string url_host(std::string_view address);

}  // namespace dialsmith::serve
