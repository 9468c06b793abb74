// The server's API over a real socket: a table of requests against a fresh
// server on a copy of the example, each checked for its status, its body and
// the file's bytes afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <atomic>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dialsmith_core/edit/edit.h"
#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/model/color_schemes.h"
#include "serve/assets.h"
#include "serve/events.h"
#include "serve_fixture.h"

namespace dialsmith::testing {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string kBearer = std::string("Bearer ") + TEST_TOKEN;
const std::string kCookie = std::string("dialsmith_token_$PORT=") + TEST_TOKEN;

enum class BodyIs {
  Anything,
  Document,         // the current document (after the request)
  Page,             // the embedded index.html
  PageWithDocument, // index.html holding the current document
  ErrorContaining,  // a JSON object whose "error" contains `text`
  WidgetMessage,    // {"error": the widget's own refusal of the request}
};

struct Case {
  std::string name;
  std::string method;
  std::string target;
  Headers headers;  // "$PORT" in a value is the server's port
  std::string body;  // "$VERSION" is the file's version before the request
  int status;
  BodyIs body_is = BodyIs::Anything;
  std::string text = {};
  // The literal replaced in the example by the request: {old, new}; none: the file is unchanged.
  std::pair<std::string, std::string> edit = {};
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string put_body(const std::string& value_json) {
  return "{\"value\": " + value_json + ", \"version\": \"$VERSION\"}";
}

// The widget's refusal of a value on the example, as the edit engine gives it.
std::string refusal_message(const std::string& id, dialsmith_core::widgets::traits::WidgetValue value) {
  const dialsmith_core::edit::ChangeRequest request{id, std::move(value)};
  auto plan = dialsmith_core::edit::plan_edits(example_text(), std::span(&request, 1));
  EXPECT_FALSE(plan.has_value());
  return plan ? std::string() : plan.error().message;
}

TEST(ServeApi, RequestTable) {
  const std::string big(serve::MAX_BODY_BYTES + 1, ' ');
  const Case cases[] = {
      // The page and the cookie.
      {"page without token", "GET", "/", {}, "", 200, BodyIs::Page},
      {"page with the token sets the cookie", "GET", std::string("/?token=") + TEST_TOKEN, {}, "", 200,
       BodyIs::PageWithDocument},
      {"page with the cookie", "GET", "/", {{"Cookie", kCookie}}, "", 200, BodyIs::PageWithDocument},
      {"page with a wrong token", "GET", "/?token=0000", {}, "", 200, BodyIs::Page},
      {"index.html", "GET", "/index.html", {}, "", 200, BodyIs::Page},
      {"the page's script", "GET", "/app.js", {}, "", 200},
      {"script", "GET", "/main.js", {}, "", 200},
      {"module", "GET", "/kinds/slider.js", {}, "", 200},
      {"style", "GET", "/style.css", {}, "", 200},
      {"no other file", "GET", "/README.md", {}, "", 404},
      {"no way out of the assets", "GET", "/../CMakeLists.txt", {}, "", 404},
      {"encoded way out", "GET", "/%2e%2e/CMakeLists.txt", {}, "", 404},
      {"page is read-only", "PUT", "/", {}, "", 405},

      // The token.
      {"config without token", "GET", "/api/config", {}, "", 401, BodyIs::ErrorContaining, "token"},
      {"config with a wrong bearer", "GET", "/api/config", {{"Authorization", "Bearer 0011"}}, "", 401},
      {"config with a longer bearer", "GET", "/api/config", {{"Authorization", kBearer + "00"}}, "", 401},
      {"config with the bearer", "GET", "/api/config", {{"Authorization", kBearer}}, "", 200, BodyIs::Document},
      {"bearer scheme in lower case", "GET", "/api/config", {{"Authorization", std::string("bearer ") + TEST_TOKEN}},
       "", 200, BodyIs::Document},
      {"token as basic credentials", "GET", "/api/config", {{"Authorization", std::string("Basic ") + TEST_TOKEN}},
       "", 401},
      {"config with the cookie", "GET", "/api/config", {{"Cookie", "theme=dark; " + kCookie + "; x=1"}}, "", 200,
       BodyIs::Document},
      {"config with a wrong cookie", "GET", "/api/config", {{"Cookie", "dialsmith_token_$PORT=00112233"}}, "", 401},
      {"token in the query is not enough for the API", "GET", std::string("/api/config?token=") + TEST_TOKEN, {}, "",
       401},
      {"write without token", "PUT", "/api/widgets/widget-font-size", {}, put_body("14"), 401},
      {"events without token", "GET", "/api/events", {}, "", 401},

      // Host (DNS rebinding).
      {"host localhost", "GET", "/api/config", {{"Host", "localhost:$PORT"}, {"Authorization", kBearer}}, "", 200},
      {"host [::1]", "GET", "/api/config", {{"Host", "[::1]:$PORT"}, {"Authorization", kBearer}}, "", 200},
      {"host of another site", "GET", "/api/config", {{"Host", "evil.example:$PORT"}, {"Authorization", kBearer}},
       "", 403},
      {"host with another port", "GET", "/api/config", {{"Host", "127.0.0.1:1"}, {"Authorization", kBearer}}, "",
       403},
      {"host without port", "GET", "/", {{"Host", "127.0.0.1"}}, "", 403},
      {"the page too checks the host", "GET", "/", {{"Host", "evil.example:$PORT"}}, "", 403},
      {"no host", "GET", "/api/config", {{"Host", ""}, {"Authorization", kBearer}}, "", 403},

      // Writes.
      {"write a slider", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, put_body("14"), 200,
       BodyIs::Document, "", {"config.font_size = 13", "config.font_size = 14"}},
      {"write with the cookie", "PUT", "/api/widgets/widget-font-size", {{"Cookie", kCookie}}, put_body("20"), 200,
       BodyIs::Document, "", {"config.font_size = 13", "config.font_size = 20"}},
      {"a slider snaps to its step", "PUT", "/api/widgets/widget-line-height", {{"Authorization", kBearer}},
       put_body("1.26"), 200, BodyIs::Document, "", {"config.line_height = 1.15", "config.line_height = 1.25"}},
      {"write a select", "PUT", "/api/widgets/widget-color-scheme", {{"Authorization", kBearer}},
       put_body("\"Dracula (Official)\""), 200, BodyIs::Document, "",
       {"\"Tokyo Night\"", "\"Dracula (Official)\""}},
      {"write a colour as text", "PUT", "/api/widgets/widget-colors-background", {{"Authorization", kBearer}},
       put_body("\"#ff8800\""), 200, BodyIs::Document, "", {"\"#1a1b26\"", "\"#ff8800\""}},
      {"write a theme", "PUT", "/api/widgets/ui-tab-bar-theme", {{"Authorization", kBearer}},
       put_body("\"dracula\""), 200, BodyIs::Document, "",
       {"ui.tab_bar_theme = \"tokyonight\"", "ui.tab_bar_theme = \"dracula\""}},
      {"the value the file holds", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}},
       put_body("13"), 200, BodyIs::Document},
      {"same-origin write", "PUT", "/api/widgets/widget-font-size",
       {{"Authorization", kBearer}, {"Origin", "http://127.0.0.1:$PORT"}}, put_body("14"), 200, BodyIs::Document, "",
       {"config.font_size = 13", "config.font_size = 14"}},

      // Refused writes leave the file alone.
      {"cross-origin write", "PUT", "/api/widgets/widget-font-size",
       {{"Authorization", kBearer}, {"Origin", "http://evil.example"}}, put_body("14"), 403},
      {"write from an opaque origin", "PUT", "/api/widgets/widget-font-size",
       {{"Authorization", kBearer}, {"Origin", "null"}}, put_body("14"), 403},
      {"write from another port", "PUT", "/api/widgets/widget-font-size",
       {{"Authorization", kBearer}, {"Origin", "http://127.0.0.1:1"}}, put_body("14"), 403},
      {"out of range", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, put_body("99"), 422,
       BodyIs::WidgetMessage},
      {"not an option", "PUT", "/api/widgets/widget-color-scheme", {{"Authorization", kBearer}},
       put_body("\"Nope\""), 422, BodyIs::WidgetMessage},
      {"stale version", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}},
       "{\"value\": 14, \"version\": \"0000000000000000\"}", 409, BodyIs::Document},
      {"unknown widget", "PUT", "/api/widgets/widget-nothing", {{"Authorization", kBearer}}, put_body("1"), 404},
      {"malformed JSON", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, "{\"value\": 14,", 400,
       BodyIs::ErrorContaining, "JSON"},
      {"not an object", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, "[14]", 400},
      {"no value", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}},
       "{\"version\": \"$VERSION\"}", 400, BodyIs::ErrorContaining, "value"},
      {"no version", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, "{\"value\": 14}", 400,
       BodyIs::ErrorContaining, "version"},
      {"a value of no kind", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, put_body("[14]"),
       400},
      {"null value", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, put_body("null"), 400},
      {"body over 64 KB", "PUT", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, big, 413},

      // Routes and methods.
      {"config is read-only", "PUT", "/api/config", {{"Authorization", kBearer}}, "{}", 405},
      {"widgets are written with PUT", "GET", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, "", 405},
      {"no POST", "POST", "/api/widgets/widget-font-size", {{"Authorization", kBearer}}, put_body("14"), 405},
      {"unknown API route", "GET", "/api/nothing", {{"Authorization", kBearer}}, "", 404},
      {"widget path with more parts", "PUT", "/api/widgets/a/b", {{"Authorization", kBearer}}, put_body("1"), 404},
  };

  const std::string original = example_text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerUnderTest server(original);
    const std::string port = std::to_string(server.port());
    Headers headers;
    for (const auto& [name, value] : c.headers) headers.emplace_back(name, replace_all(value, "$PORT", port));
    const std::string body = replace_all(c.body, "$VERSION", server.version());

    const HttpReply reply = http_request(server.port(), c.method, c.target, headers, body);
    EXPECT_EQ(reply.status, c.status) << reply.body;

    // Every answer carries the security headers.
    EXPECT_EQ(reply.header("Content-Security-Policy"), std::string(serve::CONTENT_SECURITY_POLICY));
    EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply.header("Referrer-Policy"), "no-referrer");
    // The page's files are kept and revalidated; nothing else is kept (the
    // page holding the document is made for its request).
    const bool page_file = reply.status == 200 && !c.target.starts_with("/api/") &&
                           c.body_is != BodyIs::PageWithDocument;
    EXPECT_EQ(reply.header("Cache-Control"), page_file ? "no-cache" : "no-store");

    const bool token_in_query = c.target == std::string("/?token=") + TEST_TOKEN;
    EXPECT_EQ(reply.header("Set-Cookie").has_value(), token_in_query);
    if (token_in_query) {
      EXPECT_EQ(reply.header("Set-Cookie"), replace_all(kCookie, "$PORT", port) + "; HttpOnly; SameSite=Strict; Path=/");
    }
    if (c.status == 405) {
      EXPECT_TRUE(reply.header("Allow").has_value());
    }

    const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
    switch (c.body_is) {
      case BodyIs::Anything:
        break;
      case BodyIs::Document: {
        EXPECT_EQ(reply.header("Content-Type"), "application/json");
        const std::string file = server.file_bytes();
        const std::string version = dialsmith_core::inspect::content_version(file);
        // The document is inspect's with the page's session as its last member.
        const std::size_t session = reply.body.rfind(",\n  \"session\": {");
        ASSERT_NE(session, std::string::npos) << reply.body;
        EXPECT_EQ(reply.body.substr(0, session) + "\n}",
                  dialsmith_core::inspect::inspect_document(file, {.file = "wezterm.lua", .version = version}));
        break;
      }
      case BodyIs::Page:
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        // web/index.html, loading the modules joined at build time.
        EXPECT_EQ(reply.body, serve::find_asset("/index.html")->bytes);
        EXPECT_NE(reply.body.find("<script type=\"module\" src=\"/app.js\""), std::string::npos);
        EXPECT_EQ(reply.body.find("first-document"), std::string::npos);
        break;
      case BodyIs::PageWithDocument: {
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_FALSE(reply.header("ETag").has_value());
        const std::string open = "<script type=\"application/json\" id=\"first-document\">";
        const std::size_t start = reply.body.find(open);
        const std::size_t end = reply.body.find("</script>", start);
        ASSERT_NE(start, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        const std::string inside = reply.body.substr(start + open.size(), end - start - open.size());
        const HttpReply config = http_request(server.port(), "GET", "/api/config", {{"Authorization", kBearer}}, "");
        EXPECT_EQ(nlohmann::json::parse(inside), nlohmann::json::parse(config.body));
        // The rest of the page is index.html as embedded.
        EXPECT_EQ(reply.body.substr(0, start) + "<!-- document -->" + reply.body.substr(end + 9),
                  serve::find_asset("/index.html")->bytes);
        break;
      }
        break;
      case BodyIs::ErrorContaining:
        ASSERT_TRUE(json.is_object());
        EXPECT_NE(json.value("error", "").find(c.text), std::string::npos) << json.value("error", "");
        break;
      case BodyIs::WidgetMessage: {
        const nlohmann::json request = nlohmann::json::parse(body);
        const auto& value = request["value"];
        const auto expected = value.is_number()
                                  ? refusal_message(c.target.substr(13), dialsmith_core::widgets::traits::WidgetValue::number(value.get<double>()))
                                  : refusal_message(c.target.substr(13), dialsmith_core::widgets::traits::WidgetValue::string(value.get<std::string>()));
        ASSERT_TRUE(json.is_object());
        EXPECT_EQ(json.value("error", ""), expected);
        EXPECT_FALSE(expected.empty());
        break;
      }
    }

    std::string expected_file = original;
    if (!c.edit.first.empty()) {
      const std::size_t at = expected_file.find(c.edit.first);
      ASSERT_NE(at, std::string::npos);
      expected_file.replace(at, c.edit.first.size(), c.edit.second);
    }
    EXPECT_EQ(server.file_bytes(), expected_file);
  }
}

// A page writes a toggle with a JSON boolean; a text such as "yes" is
// refused with the words a file can hold, and the file stays as it was.
TEST(ServeApi, ToggleTakesOnlyBooleans) {
  const std::string text =
      "local config = {}\n-- <<TUNER-START>>\n-- @ui:toggle\nconfig.enable_tab_bar = false\n"
      "-- <<TUNER-END>>\nreturn config\n";
  ServerUnderTest server(text);
  struct Case {
    nlohmann::json value;
    int status;
    std::string error;  // of a refusal
  };
  const Case cases[] = {
      {"yes", 422, "'yes' is not a boolean: the accepted words are true and false"},
      {"1", 422, "'1' is not a boolean: the accepted words are true and false"},
      {"true", 422, "'true' is not a boolean: the accepted words are true and false"},
      {1, 422, "toggle widget requires a boolean value: true or false"},
      {true, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const HttpReply reply = server.put("widget-enable-tab-bar", {{"value", c.value}, {"version", server.version()}});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status != 200) {
      EXPECT_EQ(nlohmann::json::parse(reply.body).value("error", ""), c.error);
      EXPECT_EQ(server.file_bytes(), text);
    }
  }
  std::string expected = text;
  expected.replace(expected.find("= false"), 7, "= true");
  EXPECT_EQ(server.file_bytes(), expected);
}

// gzip data inflated, or "" when it is not gzip.
std::string gunzip(const std::string& data) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
  std::string out;
  char buffer[1 << 16];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : std::string();
}

// The scheme catalogue: the model's JSON, compressed only when the request
// accepts gzip, cached for a day and revalidated by its ETag; behind the
// same token as the rest of the API.
TEST(ServeApi, SchemeCatalogue) {
  ServerUnderTest server(example_text());
  const std::string catalogue = dialsmith_core::model::color_schemes_json();
  const Headers auth = {{"Authorization", kBearer}};

  const HttpReply plain = http_request(server.port(), "GET", "/api/schemes", auth);
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, catalogue);
  EXPECT_EQ(plain.header("Content-Type"), "application/json");
  EXPECT_EQ(plain.header("Content-Encoding"), std::nullopt);
  EXPECT_EQ(plain.header("Cache-Control"), "private, max-age=86400");
  EXPECT_EQ(plain.header("Vary"), "Accept-Encoding");
  EXPECT_EQ(plain.header("Content-Security-Policy"), std::string(serve::CONTENT_SECURITY_POLICY));
  const std::optional<std::string> etag = plain.header("ETag");
  ASSERT_TRUE(etag.has_value());
  EXPECT_TRUE(etag->starts_with("\"") && etag->ends_with("\"")) << *etag;

  struct EncodingCase {
    std::string accept;
    bool gzip;
  };
  const EncodingCase encodings[] = {
      {"gzip", true},         {"br, gzip;q=0.5", true}, {"GZIP", true},       {"*", true},
      {"x-gzip", true},       {"identity", false},      {"gzip;q=0", false}, {"gzip; q=0.000", false},
      {"deflate, br", false},
  };
  std::optional<std::string> gzip_etag;
  for (const EncodingCase& c : encodings) {
    SCOPED_TRACE(c.accept);
    Headers headers = auth;
    headers.emplace_back("Accept-Encoding", c.accept);
    const HttpReply reply = http_request(server.port(), "GET", "/api/schemes", headers);
    ASSERT_EQ(reply.status, 200);
    if (c.gzip) {
      EXPECT_EQ(reply.header("Content-Encoding"), "gzip");
      EXPECT_LT(reply.body.size(), catalogue.size() / 3);
      EXPECT_EQ(gunzip(reply.body), catalogue);
      // The compressed bytes are another representation: another tag.
      EXPECT_NE(reply.header("ETag"), etag);
      gzip_etag = reply.header("ETag");
    } else {
      EXPECT_EQ(reply.header("Content-Encoding"), std::nullopt);
      EXPECT_EQ(reply.body, catalogue);
      EXPECT_EQ(reply.header("ETag"), etag);
    }
  }
  ASSERT_TRUE(gzip_etag.has_value());

  struct RevalidateCase {
    std::string name;
    std::string if_none_match;
    int status;
  };
  const RevalidateCase revalidations[] = {
      {"its tag", *etag, 304},
      {"the gzip tag", *gzip_etag, 304},
      {"weak form", "W/" + *etag, 304},
      {"in a list", "\"other\", " + *etag, 304},
      {"any", "*", 304},
      {"another tag", "\"schemes-0000000000000000\"", 200},
  };
  for (const RevalidateCase& c : revalidations) {
    SCOPED_TRACE(c.name);
    Headers headers = auth;
    headers.emplace_back("If-None-Match", c.if_none_match);
    const HttpReply reply = http_request(server.port(), "GET", "/api/schemes", headers);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("ETag"), etag);
    EXPECT_EQ(reply.header("Cache-Control"), "private, max-age=86400");
    EXPECT_EQ(reply.body, c.status == 304 ? "" : catalogue);
  }

  // The same checks as every API route.
  EXPECT_EQ(http_request(server.port(), "GET", "/api/schemes").status, 401);
  EXPECT_EQ(http_request(server.port(), "GET", "/api/schemes", {{"Host", "evil.example"}, auth[0]}).status, 403);
  const HttpReply put = http_request(server.port(), "PUT", "/api/schemes", auth, "{}");
  EXPECT_EQ(put.status, 405);
  EXPECT_EQ(put.header("Allow"), "GET");
}

// The page's files: compressed at build time, revalidated by their tags, so a
// reload costs 304s and a new binary's page shows at once.
TEST(ServeApi, PageFilesCompressedAndRevalidated) {
  ServerUnderTest server(example_text());
  std::size_t compressed = 0;
  for (const serve::EmbeddedFile& file : serve::embedded_files()) {
    SCOPED_TRACE(std::string(file.path));
    const std::string path(file.path);
    const HttpReply plain = http_request(server.port(), "GET", path);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, file.bytes);
    EXPECT_EQ(plain.header("Cache-Control"), "no-cache");
    EXPECT_EQ(plain.header("ETag"), std::string(file.etag));

    const HttpReply packed = http_request(server.port(), "GET", path, {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_EQ(packed.status, 200);
    if (!file.gzipped.empty()) {
      ++compressed;
      EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
      EXPECT_LT(packed.body.size(), file.bytes.size());
      EXPECT_EQ(gunzip(packed.body), file.bytes);
      EXPECT_EQ(packed.header("ETag"), std::string(file.gzip_etag));
    } else {
      EXPECT_EQ(packed.body, file.bytes);
    }

    for (const std::string_view tag : {file.etag, file.gzip_etag}) {
      const HttpReply again = http_request(server.port(), "GET", path, {{"If-None-Match", std::string(tag)}});
      EXPECT_EQ(again.status, 304) << tag;
      EXPECT_EQ(again.body, "");
      EXPECT_EQ(again.header("Content-Type"), std::nullopt);
    }
  }
  // Scripts and style sheets are text: every one of any size shrinks.
  EXPECT_GT(compressed, serve::embedded_files().size() / 2);
  EXPECT_EQ(http_request(server.port(), "GET", "/", {{"If-None-Match", "\"0000\""}}).status, 200);
}

// The document (190 KB for 200 settings) travels compressed to a client that
// takes gzip, from a read and from a write alike; small answers stay plain.
TEST(ServeApi, DocumentsCompressedWhenTaken) {
  ServerUnderTest server(example_text());
  const Headers gzip = {{"Authorization", kBearer}, {"Accept-Encoding", "gzip, deflate"}};
  const HttpReply plain = http_request(server.port(), "GET", "/api/config", {{"Authorization", kBearer}});
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.header("Content-Encoding"), std::nullopt);

  const HttpReply packed = http_request(server.port(), "GET", "/api/config", gzip);
  ASSERT_EQ(packed.status, 200);
  EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
  EXPECT_EQ(packed.header("Vary"), "Accept-Encoding");
  EXPECT_EQ(gunzip(packed.body), plain.body);

  const HttpReply written = http_request(server.port(), "PUT", "/api/widgets/widget-font-size", gzip,
                                         "{\"value\": 14, \"version\": \"" + server.version() + "\"}");
  ASSERT_EQ(written.status, 200);
  EXPECT_EQ(written.header("Content-Encoding"), "gzip");
  EXPECT_NE(gunzip(written.body).find("\"value\": 14.0"), std::string::npos);

  const HttpReply refused = http_request(server.port(), "PUT", "/api/widgets/widget-font-size", gzip,
                                         "{\"value\": 99, \"version\": \"" + server.version() + "\"}");
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.header("Content-Encoding"), std::nullopt) << "a short error stays plain";

  // The page that holds the document is made for its request too.
  const std::string cookie = replace_all(kCookie, "$PORT", std::to_string(server.port()));
  const HttpReply page = http_request(server.port(), "GET", "/", {{"Cookie", cookie}, {"Accept-Encoding", "gzip"}});
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Encoding"), "gzip");
  EXPECT_NE(gunzip(page.body).find("id=\"first-document\""), std::string::npos);
}

// No text of the configuration can end the element that holds the document
// in the page, or open a comment there; JSON reads the text back the same.
TEST(ServeApi, DocumentInThePageStaysData) {
  const std::string page = "<body>\n<!-- document -->\n</body>\n";
  const std::string document =
      "{\n  \"value\": \"</script><script>alert(1)</script> <!-- a\\\\<b \\\" \\t\",\n  \"list\": [ 1,\t2 ]\r\n}";
  const std::string made = serve::page_with_document(page, document);
  EXPECT_EQ(made.find("</script>"), made.rfind("</script>")) << made;
  EXPECT_EQ(made.find("<!--"), std::string::npos) << made;
  const std::string open = "<script type=\"application/json\" id=\"first-document\">";
  ASSERT_TRUE(made.starts_with("<body>\n" + open));
  ASSERT_TRUE(made.ends_with("</script>\n</body>\n"));
  const std::string inside = made.substr(7 + open.size(), made.size() - 7 - open.size() - 18);
  EXPECT_EQ(nlohmann::json::parse(inside), nlohmann::json::parse(document));
  EXPECT_EQ(inside.find_first_of("\n\t\r"), std::string::npos) << "no whitespace between tokens: " << inside;
  EXPECT_NE(inside.find(" \\u003c!-- a"), std::string::npos) << "spaces inside strings stay: " << inside;
  // A page without the marker is left as it is.
  EXPECT_EQ(serve::page_with_document("<body></body>", document), "<body></body>");
}

// The document a write answers with carries the version the next write
// needs; the server's own write, seen again by the file watch, is no conflict.
TEST(ServeApi, WritesChainOnTheirVersions) {
  const std::string original = example_text();
  ServerUnderTest server(original);
  std::string version = server.version();
  for (const int size : {14, 15, 16}) {
    const HttpReply reply = server.put("widget-font-size", {{"value", size}, {"version", version}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(widget_value(reply.body, "widget-font-size"), size);
    version = document_version(reply.body);
    EXPECT_EQ(version, dialsmith_core::inspect::content_version(server.file_bytes()));
    // Time for the watch to see the write: it must not change the version.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  const std::size_t at = original.find("config.font_size = 13");
  std::string expected = original;
  expected.replace(at, 21, "config.font_size = 16");
  EXPECT_EQ(server.file_bytes(), expected);
  // The old version is stale now, and a 409 answers with the file as it is.
  const HttpReply stale = server.put("widget-font-size", {{"value", 20}, {"version", dialsmith_core::inspect::content_version(original)}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(document_version(stale.body), version);
  EXPECT_EQ(server.file_bytes(), expected);
}

// A decorator's enabled=false holds for the API as for `set`: 422 with the
// reason, the file untouched. A nested setting is written by the id of its path.
TEST(ServeApi, DisabledSettingAndNestedPaths) {
  const std::string original =
      "return {\n"
      "  -- <<TUNER-START>>\n"
      "  -- @ui:slider(min=8, max=32, step=1, enabled=false) type=int\n"
      "  font_size = 13,\n"
      "  colors = { tab_bar = {\n"
      "    active_tab = {\n"
      "      -- @ui:color_picker(format=\"hex\") type=color\n"
      "      bg_color = '#7aa2f7',\n"
      "    },\n"
      "    inactive_tab = {\n"
      "      -- @ui:color_picker(format=\"hex\") type=color\n"
      "      bg_color = '#1a1b26',\n"
      "    },\n"
      "  } },\n"
      "  -- <<TUNER-END>>\n"
      "}\n";
  ServerUnderTest server(original);
  const HttpReply disabled = server.put("font-size", {{"value", 14}, {"version", server.version()}});
  EXPECT_EQ(disabled.status, 422);
  EXPECT_NE(disabled.body.find("enabled=false"), std::string::npos) << disabled.body;
  EXPECT_EQ(server.file_bytes(), original);

  const HttpReply nested = server.put("widget-colors--tab-bar--inactive-tab--bg-color",
                                      {{"value", "#000000"}, {"version", server.version()}});
  ASSERT_EQ(nested.status, 200) << nested.body;
  std::string expected = original;
  expected.replace(expected.find("'#1a1b26'"), 9, "'#000000'");
  EXPECT_EQ(server.file_bytes(), expected);
}

// Writing through a symlink replaces the target and keeps the link.
TEST(ServeApi, WriteThroughSymlink) {
  const std::string original = example_text();
  ServerUnderTest server(original, ServerUnderTest::Layout::Symlink);
  const HttpReply reply = server.put("widget-font-size", {{"value", 18}, {"version", server.version()}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_TRUE(fs::is_symlink(server.file()));
  std::string expected = original;
  expected.replace(expected.find("config.font_size = 13"), 21, "config.font_size = 18");
  EXPECT_EQ(read_file(server.dir() / "real" / "wezterm.lua"), expected);
}

// A file another program changes is announced on the event stream; a file
// that stops scanning shows its error, and recovers when fixed.
TEST(ServeApi, OutsideChangesReachTheEventStream) {
  struct Step {
    std::string name;
    std::string text;        // the new content, written by rename
    bool via_rename = true;  // false: rewritten in place
    bool has_error;          // the document's "error" is set
  };
  const std::string original = example_text();
  std::string bigger = original;
  bigger.replace(bigger.find("config.font_size = 13"), 21, "config.font_size = 22");
  std::string broken = original;
  broken.replace(broken.find("-- <<TUNER-END>>"), 16, "");
  const Step steps[] = {
      {"saved by rename", bigger, true, false},
      {"markers gone", broken, false, true},
      {"fixed again", original, true, false},
  };

  ServerUnderTest server(original);
  EventStream events(server.port(), TEST_TOKEN);
  ASSERT_TRUE(events.wait_for(serve::version_event(server.version()), std::chrono::seconds(5)))
      << events.received();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.via_rename) {
      replace_file(server.file(), step.text);
    } else {
      write_file(server.file(), step.text);
    }
    const std::string version = dialsmith_core::inspect::content_version(step.text);
    EXPECT_TRUE(events.wait_for(serve::version_event(version), std::chrono::seconds(5))) << events.received();
    const HttpReply reply = server.get("/api/config");
    ASSERT_EQ(reply.status, 200);
    const nlohmann::json document = nlohmann::json::parse(reply.body);
    EXPECT_EQ(document["version"], version);
    EXPECT_EQ(!document.value("error", nlohmann::json()).is_null(), step.has_error) << reply.body;
  }
  EXPECT_EQ(widget_value(server.document(), "widget-font-size"), 13);
}

// Through a symlink, the target's directory is watched too: a change saved
// to the target by rename is seen.
TEST(ServeApi, OutsideChangeOfASymlinkTarget) {
  const std::string original = example_text();
  ServerUnderTest server(original, ServerUnderTest::Layout::Symlink);
  EventStream events(server.port(), TEST_TOKEN);
  ASSERT_TRUE(events.wait_for(serve::version_event(server.version()), std::chrono::seconds(5)));
  std::string changed = original;
  changed.replace(changed.find("config.font_size = 13"), 21, "config.font_size = 9");
  replace_file(server.dir() / "real" / "wezterm.lua", changed);
  EXPECT_TRUE(events.wait_for(serve::version_event(dialsmith_core::inspect::content_version(changed)),
                              std::chrono::seconds(5)))
      << events.received();
  EXPECT_EQ(widget_value(server.document(), "widget-font-size"), 9);
}

// Stopping the server ends the open event streams instead of waiting for them.
TEST(ServeApi, StopEndsEventStreams) {
  ServerUnderTest server(example_text());
  EventStream first(server.port(), TEST_TOKEN);
  EventStream second(server.port(), TEST_TOKEN);
  ASSERT_TRUE(first.wait_for("event: version", std::chrono::seconds(5)));
  ASSERT_TRUE(second.wait_for("event: version", std::chrono::seconds(5)));
  // Ordinary requests are answered while the streams are open.
  EXPECT_EQ(server.get("/api/config").status, 200);
  server.stop();
  EXPECT_TRUE(first.wait_for_end(std::chrono::seconds(10)));
  EXPECT_TRUE(second.wait_for_end(std::chrono::seconds(10)));
}

// A request being answered when the server stops still gets its answer (a
// write under way finishes); the server then stops.
TEST(ServeApi, StopLetsAnAnswerUnderWayFinish) {
  auto bound = serve::HttpServer::bind({.host = "127.0.0.1", .port = 0});
  ASSERT_TRUE(bound.has_value());
  std::unique_ptr<serve::HttpServer> server = std::move(*bound);
  std::atomic<bool> entered = false;
  std::atomic<bool> stopping = false;
  // Larger than a socket takes at once, so the answer is still being sent when stop() closes connections.
  const std::string answer(16 * 1024 * 1024, 'w');
  server->start([&](const serve::Request&) {
    entered = true;
    for (int i = 0; i < 500 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Time for stop() to ask every connection to close.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return serve::Response{200, {{"Content-Type", "text/plain"}}, answer, {}};
  });
  HttpReply reply;
  std::thread client([&] { reply = http_request(server->address().port, "GET", "/slow"); });
  for (int i = 0; i < 500 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(entered);
  stopping = true;
  server->stop();
  client.join();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.size(), answer.size());
  // Nothing is accepted any more.
  EXPECT_EQ(http_request(server->address().port, "GET", "/").status, 0);
}

}  // namespace
}  // namespace dialsmith::testing
