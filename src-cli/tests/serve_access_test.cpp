// Who may use the server: Host names per kind of bound address, Origins of
// changing requests, and the token as a bearer header or a cookie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/access.h"

namespace dialsmith::serve {
namespace {

TEST(ServeAccess, HostNamesTheServer) {
  struct Case {
    ServerAddress bound;
    std::string host;
    bool allowed;
  };
  // The address fields, as used here, are host, port, a flag set for loopback binds and a flag set
  // for the wildcard bind.
  const ServerAddress loopback{"127.0.0.1", 5173, true, false};
  const ServerAddress loopback6{"::1", 5173, true, false};
  const ServerAddress everywhere{"0.0.0.0", 5173, false, true};
  const ServerAddress lan{"192.168.1.20", 5173, false, false};
  const ServerAddress lan6{"fd00::20", 5173, false, false};
  const ServerAddress web_port{"127.0.0.1", 80, true, false};
  const Case cases[] = {
      {loopback, "127.0.0.1:5173", true},
      {loopback, "localhost:5173", true},
      {loopback, "LocalHost:5173", true},
      {loopback, "[::1]:5173", true},
      {loopback, " 127.0.0.1:5173 ", true},
      {loopback, "127.0.0.1:5174", false},
      {loopback, "127.0.0.1", false},
      {loopback, "127.0.0.1:", false},
      {loopback, "evil.example:5173", false},
      {loopback, "localhost.evil.example:5173", false},
      {loopback, "192.168.1.20:5173", false},
      {loopback, "", false},
      {loopback6, "[::1]:5173", true},
      {loopback6, "localhost:5173", true},
      {everywhere, "192.168.1.20:5173", true},  // an address in digits: no DNS name can rebind it
      {everywhere, "[fd00::20]:5173", true},
      {everywhere, "localhost:5173", true},
      {everywhere, "my-laptop.local:5173", false},
      {everywhere, "192.168.1.20:80", false},
      {lan, "192.168.1.20:5173", true},
      {lan, "127.0.0.1:5173", false},
      {lan, "localhost:5173", false},
      {lan6, "[fd00::20]:5173", true},
      {lan6, "[FD00::20]:5173", true},
      {lan6, "fd00::20:5173", false},
      {web_port, "127.0.0.1", true},  // a browser leaves out port 80
      {web_port, "127.0.0.1:80", true},
  };
  for (const Case& c : cases) {
    // The token "t" plays no part in Host checks; only the bound address does.
    const Access access("t", c.bound);
    EXPECT_EQ(access.host_allowed(c.host), c.allowed) << c.bound.host << " / " << c.host;
  }
}

TEST(ServeAccess, OriginIsTheServersOwn) {
  struct Case {
    std::string origin;
    std::string host;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:5173", "127.0.0.1:5173", true},
      {"http://LOCALHOST:5173", "localhost:5173", true},
      {"https://127.0.0.1:5173", "127.0.0.1:5173", false},
      {"http://127.0.0.1:5173/", "127.0.0.1:5173", false},
      {"http://localhost:5173", "127.0.0.1:5173", false},
      {"http://evil.example", "127.0.0.1:5173", false},
      {"null", "127.0.0.1:5173", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Access::origin_allowed(c.origin, c.host), c.allowed) << c.origin;
}

TEST(ServeAccess, TokenFromBearerOrCookie) {
  // 32 hex digits, the form random_token gives.
  const std::string token = "00112233445566778899aabbccddeeff";
  const Access access(token, {"127.0.0.1", 5173, true, false});
  struct Case {
    std::string name;
    std::vector<Header> headers;
    bool has_token;
  };
  // The Authorization header name is case-insensitive, and spaces around "Bearer" and the token
  // are ignored, but the token must match in full. The cookie's name carries the port, may sit
  // among other pairs or in a second Cookie header, and must match the whole name.
  const Case cases[] = {
      {"none", {}, false},
      {"bearer", {{"Authorization", "Bearer " + token}}, true},
      {"bearer, header name in lower case", {{"authorization", "Bearer " + token}}, true},
      {"bearer with spaces around", {{"Authorization", "  Bearer   " + token + " "}}, true},
      {"bearer cut short", {{"Authorization", "Bearer " + token.substr(0, 31)}}, false},
      {"bearer one digit off", {{"Authorization", "Bearer " + token.substr(0, 31) + "0"}}, false},
      {"bearer alone", {{"Authorization", "Bearer"}}, false},
      {"bare token", {{"Authorization", token}}, false},
      {"cookie", {{"Cookie", "dialsmith_token_5173=" + token}}, true},
      {"cookie among others", {{"Cookie", "a=1; dialsmith_token_5173=" + token + "; b=2"}}, true},
      {"second Cookie header", {{"Cookie", "a=1"}, {"Cookie", "dialsmith_token_5173=" + token}}, true},
      {"cookie of another name", {{"Cookie", "xdialsmith_token_5173=" + token}}, false},
      {"cookie of another port", {{"Cookie", "dialsmith_token_5174=" + token}}, false},
      {"cookie with a wrong value", {{"Cookie", "dialsmith_token_5173=" + token + "0"}}, false},
      {"empty cookie", {{"Cookie", "dialsmith_token_5173="}}, false},
  };
  for (const Case& c : cases) {
    // Only headers are set, so these checks depend on nothing else in the request.
    Request request;
    request.headers = c.headers;
    EXPECT_EQ(access.request_has_token(request), c.has_token) << c.name;
  }
}

TEST(ServeAccess, RandomTokensAre128BitsOfHex) {
  // Each call may fail, so the result is tested before use; 32 lowercase hex digits encode 16
  // bytes, which is 128 bits.
  const auto first = random_token();
  const auto second = random_token();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 32U);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two calls giving different tokens guards against a fixed or unseeded source.
  EXPECT_NE(*first, *second);
}

TEST(ServeAccess, PageAddress) {
  EXPECT_EQ(Access("ab", {"127.0.0.1", 5173, true, false}).page_url(), "http://127.0.0.1:5173/?token=ab");
  EXPECT_EQ(Access("ab", {"::1", 8080, true, false}).page_url(), "http://[::1]:8080/?token=ab");
  EXPECT_EQ(Access("ab", {"0.0.0.0", 8080, false, true}).page_url(), "http://127.0.0.1:8080/?token=ab");
  EXPECT_EQ(Access("ab", {"::", 8080, false, true}).page_url(), "http://[::1]:8080/?token=ab");
  EXPECT_EQ(Access("ab", {"192.168.1.20", 8080, false, false}).page_url(), "http://192.168.1.20:8080/?token=ab");
  // The cookie name carries the port, so servers on different ports do not share a token. HttpOnly
  // keeps it from page scripts, and SameSite=Strict keeps other sites' requests from sending it.
  EXPECT_EQ(Access("ab", {"::1", 8080, true, false}).token_cookie(),
            "dialsmith_token_8080=ab; HttpOnly; SameSite=Strict; Path=/");
}

}  // namespace
}  // namespace dialsmith::serve
