/*
 * Guards the local server's page. It builds the page address that carries a random token, sets
 * that token as a cookie named per port, and checks each request's Host and Origin headers. It
 * accepts the token from an Authorization bearer header or from the cookie. random_token makes the
 * token from getrandom. Access holds the token with the server address, so page_url, token_cookie
 * and request_has_token use the same value and port.
 */
#include "serve/access.h"

#include <arpa/inet.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "app/runtime.h"

namespace dialsmith::serve {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares lowered copies of both whole strings, so the lengths must match too.
bool equal_ignoring_case(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// An address written as digits: a dotted IPv4 address or a bracketed IPv6 one.
bool is_address_literal(std::string_view host) {
  std::string text;
  int family = AF_INET;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    text = host.substr(1, host.size() - 2);
    family = AF_INET6;
  } else {
    text = host;
  }
  std::array<unsigned char, 16> buffer{};
  // inet_pton returns 1 only for a complete address, so a name such as "localhost" or "example"
  // gives false.
  return ::inet_pton(family, text.c_str(), buffer.data()) == 1;
}

}  // namespace

Access::Access(std::string token, ServerAddress address) : token_(std::move(token)), address_(std::move(address)) {}

std::string url_host(std::string_view address) {
  // Built by appending: GCC 12 in Release warns (-Wrestrict) on "[" + text.
  std::string host;
  const bool v6 = address.find(':') != std::string_view::npos;
  if (v6) host += '[';
  host += address;
  if (v6) host += ']';
  return host;
}

std::string Access::page_url() const {
  // A server on every address is opened from this machine through loopback;
  // browsers refuse 0.0.0.0 as a destination.
  std::string host = address_.host;
  if (address_.unspecified) host = host.find(':') != std::string::npos ? "::1" : "127.0.0.1";
  return "http://" + url_host(host) + ":" + std::to_string(address_.port) + "/?token=" + token_;
}

// The port is part of the name because browsers share cookies across the ports of one host;
// servers on two ports would otherwise overwrite each other's token.
std::string Access::cookie_name() const { return std::string(TOKEN_COOKIE) + std::to_string(address_.port); }

std::string Access::token_cookie() const {
  return cookie_name() + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/";
}

bool Access::host_allowed(std::string_view host_header) const {
  const std::string value = lower(trim(host_header));
  // Split "name:port"; an IPv6 name keeps its brackets.
  std::string_view name = value;
  std::string_view port;
  // Takes the last colon. If a "]" follows it, that colon is inside an IPv6 literal with no port:
  // "[::1]:8080" splits into "[::1]" and "8080", while "[::1]" stays whole.
  const std::size_t colon = value.rfind(':');
  if (colon != std::string::npos && value.find(']', colon) == std::string::npos) {
    name = std::string_view(value).substr(0, colon);
    port = std::string_view(value).substr(colon + 1);
  }
  const std::string own_port = std::to_string(address_.port);
  // A browser leaves out the default port.
  if (!(port == own_port || (port.empty() && address_.port == 80))) return false;

  // Compared against the lowered, bracketed bound host, so "[::1]:port" matches a server on "::1".
  if (name == lower(url_host(address_.host))) return true;
  if (address_.loopback) return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
  // When bound to every address, any address literal is accepted, but no host name other than
  // localhost.
  if (address_.unspecified) return name == "localhost" || is_address_literal(name);
  return false;
}

bool Access::origin_allowed(std::string_view origin, std::string_view host_header) {
  return equal_ignoring_case(trim(origin), "http://" + std::string(trim(host_header)));
}

bool Access::token_matches(std::string_view candidate) const {
  // Every byte is looked at whatever the others hold, so the time taken does
  // not tell how much of a guess was right.
  unsigned difference = candidate.size() == token_.size() ? 0U : 1U;
  for (std::size_t i = 0; i < token_.size(); ++i) {
    const char guess = i < candidate.size() ? candidate[i] : '\0';
    difference |= static_cast<unsigned>(static_cast<unsigned char>(guess ^ token_[i]));
  }
  return difference == 0;
}

bool Access::request_has_token(const Request& request) const {
  if (const auto authorization = request.header("Authorization")) {
    const std::string_view value = trim(*authorization);
    constexpr std::string_view scheme = "bearer ";
    // The value was trimmed and must be longer than "bearer ", so the token after the scheme is
    // never empty.
    if (value.size() > scheme.size() && equal_ignoring_case(value.substr(0, scheme.size()), scheme) &&
        token_matches(trim(value.substr(scheme.size())))) {
      return true;
    }
  }
  const std::string name = cookie_name();
  for (const Header& header : request.headers) {
    if (!equal_ignoring_case(header.name, "Cookie")) continue;
    std::string_view rest = header.value;
    while (!rest.empty()) {
      // Splits on ";" and trims each pair. The prefix is removed past the separator, clamped so
      // that the last pair leaves rest empty and the loop ends.
      const std::size_t end = std::min(rest.find(';'), rest.size());
      const std::string_view pair = trim(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const std::size_t equals = pair.find('=');
      // The name must match exactly, case included; another port's cookie is skipped, and a later
      // pair or header may still match.
      if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
      if (token_matches(pair.substr(equals + 1))) return true;
    }
  }
  return false;
}

std::expected<std::string, std::string> random_token() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked and is retried on EINTR, so the loop continues until
  // all 16 bytes are filled.
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(runtime::os_error_message(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string token;
  // Each byte becomes two lowercase hex digits, high nibble first, so the token has 32 characters;
  // the byte 0xA7 gives "a7".
  for (const unsigned char byte : bytes) {
    token += digits[byte >> 4];
    token += digits[byte & 0xF];
  }
  return token;
}

}  // namespace dialsmith::serve
