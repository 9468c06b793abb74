// GET /api/fonts over a real socket: the installed families as the page's
// font picker reads them, behind the same checks as every API route.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "serve_fixture.h"

namespace dialsmith::testing {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The header value that most cases send to pass the token check.
const std::string BEARER = std::string("Bearer ") + TEST_TOKEN;

TEST(ServeFonts, RequestTable) {
  // One request and the status it must get; the table covers the token, the host, the method and
  // the path.
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    Headers headers;  // "$PORT" in a value is the server's port
    int status;
  };
  const Case cases[] = {
      {"the list", "GET", "/api/fonts", {{"Authorization", BEARER}}, 200},
      {"with the cookie", "GET", "/api/fonts", {{"Cookie", std::string("dialsmith_token_$PORT=") + TEST_TOKEN}}, 200},
      {"a query is ignored", "GET", "/api/fonts?x=1", {{"Authorization", BEARER}}, 200},
      {"no token", "GET", "/api/fonts", {}, 401},
      {"a wrong token", "GET", "/api/fonts", {{"Authorization", "Bearer 0011"}}, 401},
      {"token in the query is not enough", "GET", std::string("/api/fonts?token=") + TEST_TOKEN, {}, 401},
      {"host of another site", "GET", "/api/fonts", {{"Host", "evil.example:$PORT"}, {"Authorization", BEARER}}, 403},
      {"read-only", "PUT", "/api/fonts", {{"Authorization", BEARER}}, 405},
      {"no POST", "POST", "/api/fonts", {{"Authorization", BEARER}}, 405},
      {"no route below it", "GET", "/api/fonts/x", {{"Authorization", BEARER}}, 404},
  };

  // What the answer holds: the installed families, in their order.
  nlohmann::json expected = {{"fonts", nlohmann::json::array()}};
  // The expected body comes from the same platform call at test time, so the test holds on any
  // machine's installed fonts and their order.
  for (const platform::FontFamily& family : platform::installed_font_families()) {
    expected["fonts"].push_back({{"name", family.name}, {"monospaced", family.monospaced}});
  }

  // Any configuration the server can load serves here; this one has an empty marker block.
  ServerUnderTest server("-- <<TUNER-START>>\n-- <<TUNER-END>>\nreturn {}\n");
  const std::string port = std::to_string(server.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headers headers;
    for (const auto& [name, value] : c.headers) {
      std::string v = value;
      // Only the first "$PORT" is replaced, 5 being its length; with port 40123 the cookie becomes
      // "dialsmith_token_40123=" followed by the token.
      if (const std::size_t at = v.find("$PORT"); at != std::string::npos) v.replace(at, 5, port);
      headers.emplace_back(name, v);
    }
    const HttpReply reply = http_request(server.port(), c.method, c.target, headers, "");
    EXPECT_EQ(reply.status, c.status) << reply.body;
    // Checked for every status, refusals included.
    EXPECT_EQ(reply.header("Cache-Control"), "no-store");
    if (c.status == 405) {
      EXPECT_EQ(reply.header("Allow"), "GET");
    }
    // Only a 200 carries a body worth checking.
    if (c.status != 200) continue;
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
    // ASSERT returns from the whole test, so a body that is not JSON also skips the cases after
    // it.
    ASSERT_TRUE(json.is_object()) << reply.body;
    EXPECT_EQ(json, expected);
  }
}

}  // namespace
}  // namespace dialsmith::testing
