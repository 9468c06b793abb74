/*
 * Answers every HTTP request of the server. refusal applies the Host, body-size, token and Origin
 * checks, and route then dispatches by path and method to the page, the read-only API answers, the
 * event stream, a widget write or a history step. Writes and steps go to the shared ServeState
 * with the client's version, and each outcome kind maps to one status code; a write that changed
 * the file, and a stale one, run the changed callback. Every answer is built by respond, and
 * handle gzips what route made except event streams.
 */
#include "serve/api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "dialsmith_core/model/color_schemes.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/base/log.h"
#include "platform/fonts.h"
#include "serve/assets.h"
#include "serve/events.h"
#include "serve/http_cache.h"

namespace dialsmith::serve {
namespace {

using dialsmith_core::widgets::traits::WidgetValue;

constexpr std::string_view JSON_TYPE = "application/json";

// Decodes %XX escapes; nullopt for a broken escape.
std::optional<std::string> percent_decode(std::string_view text) {
  // '+' is copied as it is, not read as a space.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the '%': for "a%2" (size 3), i is 1 and 1 + 2 >= 3, so
    // a cut-off escape fails instead of reading past the end.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, 'A'; i then skips the two digits.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The value of one parameter of a query string ("token=ab&x=1"), decoded.
std::optional<std::string> query_parameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    // find returns npos for the last pair, so min clamps end to the size; remove_prefix is clamped
    // the same way, so the last pair empties the query instead of running past it.
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    const std::size_t equals = pair.find('=');
    // The name is compared before decoding, and the first matching pair wins. A pair with no '='
    // ("token") never matches, and a broken escape in the value gives nullopt, the same as no
    // parameter. For "token=ab&x=1" and "token" the result is "ab".
    if (pair.substr(0, equals) == name && equals != std::string_view::npos) return percent_decode(pair.substr(equals + 1));
  }
  return std::nullopt;
}

Response respond(int status, std::string_view content_type, std::string body) {
  Response response;
  response.status = status;
  // Every answer in this file starts from these headers, refusals included; callers push further
  // headers such as Allow or Set-Cookie afterwards.
  response.headers = {
      {"Content-Type", std::string(content_type)},
      {"Content-Security-Policy", std::string(CONTENT_SECURITY_POLICY)},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
  };
  response.body = std::move(body);
  return response;
}

std::string error_json(std::string_view message, std::string_view version = {}) {
  dialsmith_core::json::JsonWriter out;
  out.begin_object();
  out.key("error");
  out.string(message);
  // An empty version leaves the member out, so error() bodies are just {"error": ...}.
  if (!version.empty()) {
    out.key("version");
    out.string(version);
  }
  out.end_object();
  return out.take();
}

Response error(int status, std::string_view message) { return respond(status, JSON_TYPE, error_json(message)); }

// A changing request's body: a JSON object, or the 400 that says what it is not.
std::expected<nlohmann::json, Response> object_body(const Request& request) {
  // With exceptions turned off, malformed text yields a discarded value instead of throwing, and
  // the next line turns that into a 400.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return std::unexpected(error(400, "the request body is not JSON"));
  if (!body.is_object()) return std::unexpected(error(400, "the request body must be a JSON object"));
  return body;
}

// The body's "version" text, or nullptr when it has none.
const std::string* version_text(const nlohmann::json& body) {
  const auto member = body.find("version");
  // The pointer points into `body`, so it is good only while the parsed body lives; a "version"
  // that is not a string counts as absent.
  return member != body.end() && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

Response no_version() { return error(400, "the request body has no \"version\" text"); }

Response not_allowed(std::string_view allow) {
  Response response = error(405, "method not allowed");
  // The Allow header names the one method the route takes.
  response.headers.push_back({"Allow", std::string(allow)});
  return response;
}

// The built-in colour scheme catalogue as the server sends it: the same bytes
// for the life of the process, so it is built and compressed once, and a
// page keeps it for a day and revalidates by ETag.
struct SchemesCatalogue {
  std::string json;
  std::string gzipped;
  std::string etag;
  std::string gzip_etag;

  static const SchemesCatalogue& get() {
    // Built on the first schemes request under the language's once-only initialisation of function
    // statics; later calls return the same object.
    static const SchemesCatalogue catalogue = [] {
      SchemesCatalogue made;
      made.json = dialsmith_core::model::color_schemes_json();
      // A failed compression leaves gzipped empty rather than failing the request.
      made.gzipped = gzip(made.json, GzipEffort::Small).value_or(std::string());
      made.etag = entity_tag("schemes-", made.json);
      // Both tags come from the uncompressed JSON; the "-gzip" suffix keeps the tags of the two
      // forms apart.
      made.gzip_etag = entity_tag("schemes-", made.json, "-gzip");
      return made;
    }();
    return catalogue;
  }
};

Response schemes(const Request& request) {
  const SchemesCatalogue& catalogue = SchemesCatalogue::get();
  // The body starts empty and is left to answer_cached, which is given both forms and their tags.
  Response response = respond(200, JSON_TYPE, {});
  answer_cached(request,
                {.bytes = catalogue.json, .gzipped = catalogue.gzipped, .etag = catalogue.etag,
                 .gzip_etag = catalogue.gzip_etag},
                "private, max-age=86400", response);
  return response;
}

std::shared_ptr<spdlog::logger> serve_log() { return dialsmith_core::log::logger("dialsmith::serve"); }

}  // namespace

Api::Api(ServeState& state, Access access, std::function<void()> changed)
    : state_(state), access_(std::move(access)), changed_(std::move(changed)) {}

std::optional<Response> Api::refusal(const Request& request, std::string_view path) const {
  const std::optional<std::string_view> host = request.header("Host");
  // Checked before anything else, for the page as well as the API; a request with no Host header
  // is refused the same way.
  if (!host || !access_.host_allowed(*host)) {
    return respond(403, "text/plain; charset=utf-8", "This server answers only to its own address.\n");
  }
  if (request.body_too_large) {
    // The limit is shown in whole KB, by integer division.
    return error(413, "the request body is larger than " + std::to_string(MAX_BODY_BYTES / 1024) + " KB");
  }
  // Page files need no token, so the checks below apply only to /api/ paths.
  if (!path.starts_with("/api/")) return std::nullopt;

  if (!access_.request_has_token(request)) {
    return error(401, "missing or wrong access token: open the address that dialsmith serve printed");
  }
  if (request.method != "GET" && request.method != "HEAD") {
    // Only a changing method that carries an Origin is compared; one without Origin passes. *host
    // is known to be present from the first check.
    if (const auto origin = request.header("Origin"); origin && !Access::origin_allowed(*origin, *host)) {
      return error(403, "a change must come from the page of this server");
    }
  }
  return std::nullopt;
}

std::optional<Response> Api::check_head(const Request& head) const {
  // The query is cut off the same way route does it, so the head alone gets the refusal the full
  // request would get.
  const std::string_view path = std::string_view(head.target).substr(0, head.target.find('?'));
  return refusal(head, path);
}

Response Api::handle(const Request& request) const {
  Response response = route(request);
  // An event stream's body comes from its feed over time, so it is left uncompressed.
  if (!response.events) compress_made(request, response);
  return response;
}

Response Api::route(const Request& request) const {
  const std::string_view target = request.target;
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  // No '?' gives an empty query; "/?token=ab" gives the path "/" and the query "token=ab".
  const std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);

  // Refusals come first, so a request without the token never learns whether an API route or
  // method exists.
  if (auto refused = refusal(request, path)) return std::move(*refused);
  if (!path.starts_with("/api/")) return page(request, path, query);

  if (path == "/api/config") {
    // Only GET is taken: a HEAD request here also gets the 405.
    if (request.method != "GET") return not_allowed("GET");
    return respond(200, JSON_TYPE, state_.document());
  }
  if (path == "/api/schemes") {
    if (request.method != "GET") return not_allowed("GET");
    return schemes(request);
  }
  if (path == "/api/fonts") {
    if (request.method != "GET") return not_allowed("GET");
    // The families never change while the server runs, so neither does the answer.
    static const std::string fonts = [] {
      dialsmith_core::json::JsonWriter out;
      out.begin_object();
      out.key("fonts");
      out.begin_array();
      for (const platform::FontFamily& family : platform::installed_font_families()) {
        out.begin_object();
        out.key("name");
        out.string(family.name);
        out.key("monospaced");
        out.boolean(family.monospaced);
        out.end_object();
      }
      out.end_array();
      out.end_object();
      return out.take();
    }();
    return respond(200, JSON_TYPE, fonts);
  }
  if (path == "/api/events") {
    if (request.method != "GET") return not_allowed("GET");
    Response response = respond(200, "text/event-stream", {});
    // The feed keeps a reference to the state and reports its version; the answer's own body stays
    // empty.
    response.events = std::make_shared<VersionFeed>(state_);
    return response;
  }
  constexpr std::string_view widgets_prefix = "/api/widgets/";
  // The id must be non-empty and hold no further '/'. "/api/widgets/" and "/api/widgets/a/b" fall
  // through to the 404, while "/api/widgets/a%2Fb" passes, because decoding comes after this
  // check, and gives the id "a/b".
  if (path.starts_with(widgets_prefix) && path.size() > widgets_prefix.size() &&
      path.find('/', widgets_prefix.size()) == std::string_view::npos) {
    if (request.method != "PUT") return not_allowed("PUT");
    const auto id = percent_decode(path.substr(widgets_prefix.size()));
    if (!id) return error(400, "the widget id in the path is not well encoded");
    return put_widget(request, *id);
  }
  if (path == "/api/undo" || path == "/api/redo" || path == "/api/revert") {
    if (request.method != "POST") return not_allowed("POST");
    // substr(5) drops "/api/", leaving "undo", "redo" or "revert", the action history_step
    // expects.
    return history_step(request, path.substr(5));
  }
  return error(404, "no such API route");
}

Response Api::page(const Request& request, std::string_view path, std::string_view query) const {
  const Asset* asset = find_asset(path);
  // The asset is looked up before the method is checked, so an unknown path is a 404 for any
  // method and a known one is a 405 for anything but GET.
  if (asset == nullptr) return respond(404, "text/plain; charset=utf-8", "Not found.\n");
  if (request.method != "GET") return not_allowed("GET");
  const auto token = query_parameter(query, "token");
  // A token in the address counts only when it matches: a wrong one sets no cookie and gets no
  // document.
  const bool token_in_address = token && access_.token_matches(*token);
  Response response = respond(200, asset->content_type, {});
  // Only HTML gets the document, and only for a caller holding the token by address, bearer header
  // or cookie. Every other request, HTML included, gets the stored file through answer_cached.
  if (asset->content_type.starts_with("text/html") && (token_in_address || access_.request_has_token(request))) {
    // Asked for with the token: the page holds the document, so its first
    // cards need no request of their own. Made for each request, never stored.
    response.body = page_with_document(asset->bytes, state_.document());
  } else {
    // The page revalidates each file by its tag: a new binary's page shows
    // at once, and an unchanged file costs a 304.
    answer_cached(request,
                  {.bytes = asset->bytes, .gzipped = asset->gzipped, .etag = asset->etag, .gzip_etag = asset->gzip_etag},
                  "no-cache", response);
  }
  // Opened from the printed address: the page's own requests carry the token
  // from now on as a cookie no script can read.
  if (token_in_address) response.headers.push_back({"Set-Cookie", access_.token_cookie()});
  return response;
}

Response Api::put_widget(const Request& request, std::string_view id) const {
  const auto parsed = object_body(request);
  if (!parsed) return parsed.error();
  const nlohmann::json& body = *parsed;
  const auto value_member = body.find("value");
  // The checks run in order (JSON object, then "value", then a string "version"), and the first
  // one that fails decides the 400.
  if (value_member == body.end()) return error(400, "the request body has no \"value\"");
  const std::string* version = version_text(body);
  if (version == nullptr) return no_version();

  WidgetValue value;
  // JSON integers are read as double too; null, arrays and objects are refused.
  if (value_member->is_number()) {
    value = WidgetValue::number(value_member->get<double>());
  } else if (value_member->is_string()) {
    value = WidgetValue::string(value_member->get<std::string>());
  } else if (value_member->is_boolean()) {
    value = WidgetValue::boolean(value_member->get<bool>());
  } else {
    return error(400, "\"value\" must be a number, a text or true/false");
  }

  // The client's version goes with the write, and the state answers with Stale when it no longer
  // matches.
  WriteOutcome outcome = state_.write(std::string(id), std::move(value), *version);
  using Kind = WriteOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Written:
      serve_log()->info("{}: {} \u2192 {}", outcome.key, outcome.change->old_literal,
                        outcome.change->new_literal);
      // Only a write that changed the file runs the callback that wakes the event streams;
      // Unchanged gives the same 200 without it.
      if (changed_) changed_();
      return respond(200, JSON_TYPE, std::move(outcome.document));
    case Kind::Unchanged:
      return respond(200, JSON_TYPE, std::move(outcome.document));
    case Kind::Stale:
      // The state may have just read another program's change, which the
      // watcher then finds already known and does not announce.
      if (changed_) changed_();
      // The 409 carries the current document, so the client can refresh without another request.
      return respond(409, JSON_TYPE, std::move(outcome.document));
    case Kind::Unknown:
      return error(404, "no widget \"" + std::string(id) + "\" in the file");
    case Kind::Refused: {
      const auto& refusal = *outcome.error;
      // With the replace handler, dump writes the refused value compactly and replaces invalid
      // UTF-8 instead of throwing inside the log call.
      serve_log()->warn("{}: {} refused: {}", outcome.key, value_member->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), refusal.message);
      // The 422 body carries the reason and the file's current version.
      return respond(422, JSON_TYPE, error_json(refusal.message, outcome.version));
    }
    case Kind::Failed:
      serve_log()->error("{}: writing failed: {}", outcome.key, outcome.error->message);
      return respond(500, JSON_TYPE, error_json(outcome.error->message, outcome.version));
  }
  // Reached only for a kind value outside the cases above.
  return error(500, "unexpected outcome");
}

namespace {

// The answer to a step that did not go through: its reason, the version and
// the session as they are now.
Response step_error(int status, const StepOutcome& outcome) {
  // with_session adds the session to the {"error", "version"} body, which is the form the route
  // list gives for these answers.
  return respond(status, JSON_TYPE, with_session(error_json(outcome.message, outcome.version), outcome.session));
}

}  // namespace

Response Api::history_step(const Request& request, std::string_view action) const {
  const auto parsed = object_body(request);
  if (!parsed) return parsed.error();
  const std::string* version = version_text(*parsed);
  if (version == nullptr) return no_version();
  // route passes only "undo", "redo" and "revert", so any other text would run a redo.
  StepOutcome outcome = action == "revert" ? state_.revert(*version)
                        : action == "undo" ? state_.step(Direction::Undo, *version)
                                           : state_.step(Direction::Redo, *version);
  using Kind = StepOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Written:
      // One step can put back several settings, and each change is logged with the action.
      for (const auto& change : outcome.changes) {
        serve_log()->info("{}: {} \u2192 {} ({})", change.key, change.old_literal, change.new_literal, action);
      }
      if (changed_) changed_();
      return respond(200, JSON_TYPE, std::move(outcome.document));
    case Kind::Unchanged:
      return respond(200, JSON_TYPE, std::move(outcome.document));
    case Kind::Stale:
      if (changed_) changed_();
      return respond(409, JSON_TYPE, std::move(outcome.document));
    // Nothing to undo or redo gives a 404. Diverged, a setting changed elsewhere, gives a 409 like
    // a stale version, but with the error body instead of the document.
    case Kind::Nothing:
      return step_error(404, outcome);
    case Kind::Diverged:
      serve_log()->warn("{} refused: {}", action, outcome.message);
      return step_error(409, outcome);
    case Kind::Refused:
      serve_log()->warn("{} refused: {}", action, outcome.message);
      return step_error(422, outcome);
    case Kind::Failed:
      serve_log()->error("{} failed: {}", action, outcome.message);
      return step_error(500, outcome);
  }
  return error(500, "unexpected outcome");
}

}  // namespace dialsmith::serve
