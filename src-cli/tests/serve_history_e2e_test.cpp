// The page's session over a real socket: each case is a script of page
// writes, undos, redos, reverts and editor saves against a fresh server, with
// the status of every step and the file's bytes and the session afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialsmith_core/inspect/inspect.h"
#include "serve_fixture.h"

namespace dialsmith::testing {
namespace {

const std::string kBearer = std::string("Bearer ") + TEST_TOKEN;

// Literals in several styles (a float written "13.0", a decimal with a
// trailing zero, single quotes), so a step that put back a value in the
// engine's own style instead of the file's bytes would show.
const std::string kConfig =
    "local config = {}\n"
    "-- <<TUNER-START>>\n"
    "-- @ui:slider(min=8, max=32, step=0.5)\n"
    "config.font_size = 13.0\n"
    "-- @ui:slider(min=0.0, max=1.0, step=0.05)\n"
    "config.window_background_opacity = 0.90 -- a little see-through\n"
    "-- @ui:select(options=\"Tokyo Night, Dracula (Official)\") type=string\n"
    "config.color_scheme = 'Tokyo Night'\n"
    "-- @ui:toggle\n"
    "config.enable_tab_bar = true\n"
    "-- <<TUNER-END>>\n"
    "return config\n";

// The ids of the four settings in kConfig, in the order they appear there.
constexpr const char* kFont = "widget-font-size";
constexpr const char* kOpacity = "widget-window-background-opacity";
constexpr const char* kScheme = "widget-color-scheme";
constexpr const char* kTabBar = "widget-enable-tab-bar";

// One action of a script; only the fields its kind uses are set, and an empty error means the
// answer's text is not checked.
struct Step {
  // StaleUndo posts an undo carrying a version that is not the server's current one.
  enum class Kind { Put, Undo, Redo, Revert, Editor, StaleUndo } kind;
  std::string id = {};          // Put
  nlohmann::json value = {};    // Put
  std::string from = {}, to = {};  // Editor: the file's text with `from` replaced by `to`
  int status = 200;
  std::string error = {};       // a text the answer's "error" contains
};

// The expected end state of one script: the file's bytes, then the session's yours, undo and redo
// lists as ids.
struct Case {
  std::string name;
  std::vector<Step> steps;
  std::string file;  // the file's bytes at the end; "$OPENING": the opening bytes
  std::vector<std::string> yours;
  std::vector<std::string> undo;  // the undo list's ids, oldest first
  std::vector<std::string> redo;
};

// The builders fill Step with designated initializers in member order; every field they leave out
// keeps its default.
Step put(std::string id, nlohmann::json value, int status = 200) {
  return {.kind = Step::Kind::Put, .id = std::move(id), .value = std::move(value), .status = status};
}
Step undo(int status = 200, std::string error = {}) {
  return {.kind = Step::Kind::Undo, .status = status, .error = std::move(error)};
}
Step redo(int status = 200, std::string error = {}) {
  return {.kind = Step::Kind::Redo, .status = status, .error = std::move(error)};
}
Step revert(int status = 200, std::string error = {}) {
  return {.kind = Step::Kind::Revert, .status = status, .error = std::move(error)};
}
Step editor(std::string from, std::string to) {
  return {.kind = Step::Kind::Editor, .from = std::move(from), .to = std::move(to)};
}

// Lets gtest show a failing parameter by its name instead of dumping its bytes.
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// Only the first match is replaced; a missing `from` fails the test and returns the text
// unchanged, e.g. replaced(kConfig, "13.0", "14") gives "config.font_size = 14".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Session lists may hold plain id strings or objects with an "id"; anything that is not an array
// gives no ids.
std::vector<std::string> ids_of(const nlohmann::json& list) {
  std::vector<std::string> ids;
  if (!list.is_array()) return ids;
  for (const auto& item : list) ids.push_back(item.is_string() ? item.get<std::string>() : item.value("id", ""));
  return ids;
}

// A put writes the page's literal ("14", or "13" for 13), while undo and revert restore the file's
// own bytes ("13.0"). In the editor case the first undo targets the font, which the editor changed
// to 16, so it answers 409 and drops that step; the second undo reverts the opacity, leaving the
// font at 16 and only kOpacity to redo. In the 422 case the raised min of 14 makes the font's old
// 13 invalid, so the font keeps 14 and stays in yours.
const std::vector<Case> kCases = {
    {"undo puts back the exact bytes",
     {put(kFont, 14), undo()},
     "$OPENING", {}, {}, {kFont}},
    {"undo then redo writes the page's value again",
     {put(kFont, 14), undo(), redo()},
     replaced(kConfig, "13.0", "14"), {kFont}, {kFont}, {}},
    {"undos go newest first over different settings",
     {put(kFont, 14), put(kScheme, "Dracula (Official)"), undo()},
     replaced(kConfig, "13.0", "14"), {kFont}, {kFont}, {kScheme}},
    {"a new page write clears the redo list",
     {put(kFont, 14), undo(), put(kTabBar, false), redo(404, "nothing to redo")},
     replaced(kConfig, "= true", "= false"), {kTabBar}, {kTabBar}, {}},
    {"revert all gives the opening bytes back after several writes",
     {put(kFont, 14), put(kOpacity, 0.5), put(kFont, 20), put(kScheme, "Dracula (Official)"), put(kTabBar, false),
      revert()},
     "$OPENING", {}, {}, {}},
    {"revert all after some undos and redos",
     {put(kFont, 14), put(kOpacity, 0.5), undo(), undo(), redo(), revert()},
     "$OPENING", {}, {}, {}},
    {"a widget set back to its opening value is not the page's",
     {put(kFont, 14), put(kFont, 13)},
     replaced(kConfig, "13.0", "13"), {}, {kFont, kFont}, {}},
    {"an editor change leaves yours and makes its undo refuse and drop the step",
     {put(kOpacity, 0.5), put(kFont, 14), editor("config.font_size = 14", "config.font_size = 16"),
      undo(409, "changed outside this page"), undo()},
     replaced(kConfig, "13.0", "16"), {}, {}, {kOpacity}},
    {"revert all leaves a value an editor changed",
     {put(kOpacity, 0.5), put(kFont, 14), editor("config.font_size = 14", "config.font_size = 16"), revert()},
     replaced(kConfig, "13.0", "16"), {}, {}, {}},
    {"an editor removing the setting makes its undo refuse",
     {put(kTabBar, false), editor("-- @ui:toggle\nconfig.enable_tab_bar = false\n", ""),
      undo(409, "no longer in the file")},
     replaced(kConfig, "-- @ui:toggle\nconfig.enable_tab_bar = true\n", ""), {}, {}, {}},
    {"an undo the widget now refuses answers 422 and drops the step",
     {put(kOpacity, 0.5), put(kFont, 14), editor("min=8, max=32", "min=14, max=32"), undo(422, "outside"), undo()},
     replaced(replaced(kConfig, "13.0", "14"), "min=8, max=32", "min=14, max=32"), {kFont}, {}, {kOpacity}},
    {"a stale version is refused and writes nothing",
     {put(kFont, 14), {.kind = Step::Kind::StaleUndo, .status = 409}},
     replaced(kConfig, "13.0", "14"), {kFont}, {kFont}, {}},
    {"nothing to undo, redo or revert",
     {undo(404, "nothing to undo"), redo(404, "nothing to redo"), revert(404, "nothing to revert")},
     "$OPENING", {}, {}, {}},
};

class ServeHistory : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh server on kConfig, so no session carries over from one case to the next.
TEST_P(ServeHistory, Steps) {
  const Case& test = GetParam();
  ServerUnderTest server(kConfig);
  // The history routes take a JSON body holding only the version.
  const auto post = [&](const std::string& route, const std::string& version) {
    return http_request(server.port(), "POST", "/api/" + route, {{"Authorization", kBearer}},
                        nlohmann::json{{"version", version}}.dump());
  };
  std::string last;
  for (std::size_t i = 0; i < test.steps.size(); ++i) {
    const Step& step = test.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    // Kept so that an editor step edits the current bytes and a refused step can be shown to have
    // written nothing.
    const std::string before = server.file_bytes();
    HttpReply reply;
    switch (step.kind) {
      case Step::Kind::Put:
        // The version is read fresh on every step, so only StaleUndo sends one that is out of
        // date.
        reply = server.put(step.id, {{"value", step.value}, {"version", server.version()}});
        break;
      case Step::Kind::Undo:
        reply = post("undo", server.version());
        break;
      case Step::Kind::Redo:
        reply = post("redo", server.version());
        break;
      case Step::Kind::Revert:
        reply = post("revert", server.version());
        break;
      case Step::Kind::StaleUndo:
        reply = post("undo", "0000");
        break;
      case Step::Kind::Editor: {
        // The edit applies to the bytes after the earlier steps, so "config.font_size = 14" exists
        // once a put of 14 has run.
        const std::string text = replaced(before, step.from, step.to);
        replace_file(server.file(), text);
        // The watcher brings the state up to date, as it does for the page.
        const std::string version = dialsmith_core::inspect::content_version(text);
        // Polls for at most 200 × 10 ms = 2 s until the watcher has reloaded the new text; an
        // editor step sends no request, so the reply checks below are skipped.
        for (int tries = 0; tries < 200 && server.version() != version; ++tries) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(server.version(), version);
        continue;
      }
    }
    // A wrong status ends the script, since every later step depends on the session this one
    // leaves.
    ASSERT_EQ(reply.status, step.status) << reply.body;
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << reply.body;
    // Every answer, error or not, carries the session as it is now.
    EXPECT_TRUE(body.contains("session")) << reply.body;
    if (!step.error.empty()) {
      EXPECT_NE(body.value("error", "").find(step.error), std::string::npos) << reply.body;
    }
    if (step.status == 200) {
      // A successful answer is the whole current document, byte for byte.
      EXPECT_EQ(reply.body, server.document());
    } else {
      EXPECT_EQ(server.file_bytes(), before) << "a refused step wrote";
    }
    // A stale-version refusal, the only 409 listed without an error text, still answers the
    // current document, so the page can catch up from it.
    if (step.status == 409 && step.error.empty()) {
      EXPECT_EQ(reply.body, server.document());
    }
  }

  EXPECT_EQ(server.file_bytes(), test.file == "$OPENING" ? kConfig : test.file);
  const nlohmann::json session = nlohmann::json::parse(server.document(), nullptr, false)["session"];
  EXPECT_EQ(ids_of(session["yours"]), test.yours);
  EXPECT_EQ(ids_of(session["undo"]), test.undo);
  EXPECT_EQ(ids_of(session["redo"]), test.redo);
  // The opening values are those the server started with, whatever happened since.
  EXPECT_EQ(session["opening"][kFont], 13.0);
  EXPECT_EQ(session["opening"][kScheme], "Tokyo Night");
  EXPECT_EQ(session["opening"][kTabBar], true);
}

// Parameter names may hold only letters, digits and underscores, so "undo puts back the exact
// bytes" becomes "undo_puts_back_the_exact_bytes".
INSTANTIATE_TEST_SUITE_P(Cases, ServeHistory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The document keeps its bytes: the session is one more member at its end.
TEST(ServeHistoryDocument, IsTheInspectDocumentWithTheSessionLast) {
  ServerUnderTest server(kConfig);
  const HttpReply reply = server.get("/api/config");
  ASSERT_EQ(reply.status, 200);
  const std::string file = server.file_bytes();
  // The document the inspect library builds for the same bytes and version, without a session.
  std::string plain = dialsmith_core::inspect::inspect_document(
      file, {.file = "wezterm.lua", .version = dialsmith_core::inspect::content_version(file)});
  // The session member starts after a comma, a newline and a two-space indent.
  const std::size_t session = reply.body.find(",\n  \"session\": {");
  ASSERT_NE(session, std::string::npos) << reply.body;
  // Everything before the session matches the plain document minus its closing "\n}", so adding
  // the session changes no earlier byte.
  EXPECT_EQ(reply.body.substr(0, session), plain.substr(0, plain.rfind("\n}")));
  const nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << reply.body;
  // The opening opacity is the file's 0.90 as the number 0.9, and a fresh session has all three
  // lists empty.
  EXPECT_EQ(parsed["session"],
            nlohmann::json::parse(R"({"opening": {"widget-color-scheme": "Tokyo Night", "widget-enable-tab-bar": true,
                                                  "widget-font-size": 13.0, "widget-window-background-opacity": 0.9},
                                      "yours": [], "undo": [], "redo": []})"));
}

// The history routes take the same checks as a write: the token, the origin,
// the method, a body with a version.
TEST(ServeHistoryDocument, RoutesAreCheckedAsWritesAre) {
  ServerUnderTest server(kConfig);
  // A first write gives the undo route something to undo, so a 200 at the end can show that the
  // earlier refusals undid nothing.
  ASSERT_EQ(server.put(kFont, {{"value", 14}, {"version", server.version()}}).status, 200);
  const std::string body = nlohmann::json{{"version", server.version()}}.dump();
  const auto status = [&](std::string_view method, std::string_view route,
                          std::vector<std::pair<std::string, std::string>> headers, std::string_view text) {
    return http_request(server.port(), method, route, headers, text).status;
  };
  EXPECT_EQ(status("POST", "/api/undo", {}, body), 401);
  EXPECT_EQ(status("POST", "/api/undo", {{"Authorization", kBearer}, {"Origin", "http://evil.example"}}, body), 403);
  EXPECT_EQ(status("GET", "/api/undo", {{"Authorization", kBearer}}, ""), 405);
  // A body that is JSON but has no version is refused as 400, as text that is not JSON is.
  EXPECT_EQ(status("POST", "/api/undo", {{"Authorization", kBearer}}, "{}"), 400);
  EXPECT_EQ(status("POST", "/api/revert", {{"Authorization", kBearer}}, "not json"), 400);
  // None of the refused requests touched the file.
  EXPECT_EQ(server.file_bytes(), replaced(kConfig, "13.0", "14"));
  EXPECT_EQ(status("POST", "/api/undo", {{"Authorization", kBearer}}, body), 200);
  // The same body with the token passes, and the undo restores the opening bytes exactly.
  EXPECT_EQ(server.file_bytes(), kConfig);
}

}  // namespace
}  // namespace dialsmith::testing
