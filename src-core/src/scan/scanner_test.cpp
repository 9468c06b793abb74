/*
 * Checks the tuner-region scanner end to end: the marker errors, how each decorator pairs with the
 * assignment below it, the warnings logged for decorators that fail to parse, the JSON text, and
 * the line numbers and byte spans each entry records. Most tests run one input through several
 * entry points (the entry list, the counting walk, the callback walk, the streamed JSON and the
 * counted JSON) and require the same entries, counts, warnings and text from each. The ScannerTest
 * fixture points the default spdlog logger at one shared string stream before any of its tests
 * runs, and each case clears that stream before the call whose warnings it compares. The
 * ScannerJson and ScannerOrigin tests are plain TESTs and never read the log.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/base/log.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"

namespace dialsmith_core::parser {
namespace {

// Captures the warning events of the scan as "level target: message" lines.
class ScannerTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the sink, logger and filter stay in place for every
  // ScannerTest case; per-test state is only the captured text, which SetUp clears.
  static void SetUpTestSuite() {
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured_);
    // In spdlog's pattern, %l is the full level name, %n the logger name and %v the message, so a
    // warning from the parser logger is captured as "warning dialsmith_core::parser: Failed to
    // parse decorator ...", the form the expected lists spell out.
    sink_->set_pattern("%l %n: %v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("", sink_));
    // Every expected line has the level "warning", which is the level this filter names for
    // dialsmith_core.
    log::set_filter(log::Filter::parse("dialsmith_core=warn"));
  }

  // captured_ is static and shared by all cases, so without this a test would see the warnings of
  // the one before it.
  void SetUp() override { captured_.str(""); }

  // Splits the captured text at line feeds, one line per log event; nothing captured gives an
  // empty vector, which is what cases without warnings compare against.
  static std::vector<std::string> warnings() {
    std::vector<std::string> lines;
    std::istringstream in(captured_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The spdlog ostream sink holds a reference to this stream, so it needs static storage that
  // outlives the sink.
  static inline std::ostringstream captured_;
  static inline std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

std::string region(std::string_view lines) {
  return "local config = {}\n-- <<TUNER-START>>\n" + std::string(lines) + "-- <<TUNER-END>>\nreturn config\n";
}

// An entry as "key | value | decorator | kind", enough to tell entries apart.
std::string describe(const ConfigEntry& entry) {
  // The last field is the name of the annotation's ui_type, for example "slider" or "select".
  return entry.key + " | " + entry.value + " | " + entry.decorator + " | " +
         std::string(ast::kind_name(entry.annotation.ui_type));
}

// One marker layout with the error it must give; an empty error means the scan succeeds and finds
// no entries.
struct MarkerCase {
  std::string text;
  std::string error;  // empty: an empty list
};

TEST_F(ScannerTest, Markers) {
  // The fifth case also has an end marker after the start, yet it fails: only the first occurrence
  // of each marker counts, and that end comes before the start. The lowercase start marker is not
  // recognised. The last three cases show that markers with nothing between them, even on the same
  // line, give an empty list rather than an error.
  const MarkerCase cases[] = {
      {"", "Config error: No tuner start marker found in configuration"},
      {"-- <<TUNER-END>>\n", "Config error: No tuner start marker found in configuration"},
      {"-- <<TUNER-START>>\n-- @ui:slider\nx = 1\n", "Config error: No tuner end marker found in configuration"},
      {"-- <<TUNER-END>>\n-- <<TUNER-START>>\n", "Config error: Invalid tuner marker positions"},
      {"-- <<TUNER-END>>\n-- <<TUNER-START>>\n-- <<TUNER-END>>\n", "Config error: Invalid tuner marker positions"},
      {"-- <<tuner-start>>\n-- <<TUNER-END>>\n", "Config error: No tuner start marker found in configuration"},
      {"-- <<TUNER-START>>-- <<TUNER-END>>", ""},
      {"-- <<TUNER-START>>\n-- <<TUNER-END>>", ""},
      {"-- <<TUNER-START>>\n\n\n-- <<TUNER-END>>", ""},
  };
  for (const MarkerCase& c : cases) {
    auto entries = parse_annotations(c.text);
    // The streaming forms fail the same way, and write nothing then.
    auto count = count_annotations(c.text);
    std::string json;
    auto written = write_json_annotations(c.text, [&](std::string_view piece) { json += piece; });
    bool called = false;
    // Both callbacks set the same flag, so called stays false only when neither the count callback
    // nor the writer runs, which is what a failing marker check requires.
    auto counted = write_counted_json_annotations(
        c.text, [&](const ScanCounts&) { called = true; }, [&](std::string_view) { called = true; });
    EXPECT_EQ(called, c.error.empty()) << c.text;
    EXPECT_EQ(counted.has_value(), c.error.empty()) << c.text;
    if (c.error.empty()) {
      ASSERT_TRUE(entries.has_value()) << c.text;
      EXPECT_TRUE(entries->empty()) << c.text;
      ASSERT_TRUE(count.has_value()) << c.text;
      EXPECT_EQ(count->entries, 0u) << c.text;
      // An empty region closes the array with no line break, giving exactly "[]".
      EXPECT_EQ(json, "[]") << c.text;
    } else {
      ASSERT_FALSE(entries.has_value()) << c.text;
      EXPECT_EQ(entries.error().kind(), DialsmithError::Kind::Config);
      EXPECT_EQ(entries.error().message(), c.error) << c.text;
      ASSERT_FALSE(count.has_value()) << c.text;
      EXPECT_EQ(count.error(), entries.error()) << c.text;
      // The writer's result must carry the very error the entry list failed with.
      EXPECT_EQ(written, Result<std::size_t>(fail(entries.error()))) << c.text;
      EXPECT_EQ(json, "") << c.text;
    }
  }
}

// name labels assertion failures; entries are in describe's "key | value | decorator | kind" form;
// warnings are whole captured log lines, in order.
struct WalkCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
  std::vector<std::string> warnings;
};

TEST_F(ScannerTest, WalksTheRegion) {
  // In "the candidate is never scanned as a decorator", the second decorator line contains " = "
  // in "min = 1", so it becomes the first decorator's assignment: key "-- @ui:slider(min", value
  // "1, max = 2)". The real assignment below it then has no decorator above it and gives no entry.
  // Table-initialisation lines are skipped only after blank lines, never before them, which is why
  // the fourth case has no entry.
  const WalkCase cases[] = {
      {"decorator then assignment",
       region("-- @ui:slider(min=8, max=72)\nconfig.font_size = 14\n"),
       {"config.font_size | 14 | -- @ui:slider(min=8, max=72) | slider"}, {}},
      {"blank lines are skipped",
       region("-- @ui:slider(min=8, max=72)\n\n  \t\nconfig.font_size = 14\n"),
       {"config.font_size | 14 | -- @ui:slider(min=8, max=72) | slider"}, {}},
      {"table initialisation is skipped",
       region("-- @ui:color_picker\n\nconfig.colors = config.colors or {}\nconfig.tab = config.tab or {}\n"
              "config.colors.background = \"#000000\"\n"),
       {"config.colors.background | \"#000000\" | -- @ui:color_picker | color_picker"}, {}},
      {"blank after table initialisation ends the pairing",
       region("-- @ui:color_picker\nconfig.colors = config.colors or {}\n\nconfig.colors.background = \"#000\"\n"),
       {}, {}},
      {"decorator on the last line", region("config.a = 1\n-- @ui:slider(min=1, max=2)\n"), {}, {}},
      {"decorator on the last line without line feed",
       "-- <<TUNER-START>>\n-- @ui:slider(min=1, max=2)-- <<TUNER-END>>", {}, {}},
      {"value keeps trailing comma and comment",
       region("-- @ui:slider(min=8, max=72)\nconfig.font_size = 14, -- points\n"),
       {"config.font_size | 14, -- points | -- @ui:slider(min=8, max=72) | slider"}, {}},
      {"indented decorator and blank after the prefix",
       region("    -- @ui: slider(min=8, max=72)  \n\tconfig.font_size = 14\n"),
       {"config.font_size | 14 | -- @ui: slider(min=8, max=72) | slider"}, {}},
      {"no blank after the dashes", region("--@ui:slider(min=1, max=2)\nconfig.a = 1\n"), {}, {}},
      {"decorators outside the region are ignored",
       "-- @ui:slider(min=1, max=2)\nconfig.a = 1\n-- <<TUNER-START>>\n-- <<TUNER-END>>\n"
       "-- @ui:slider(min=1, max=2)\nconfig.b = 2\n",
       {}, {}},
      {"failing decorator, then a valid one",
       region("-- @ui:slider\nconfig.a = 1\n-- @ui:select(options=[a, b])\nconfig.b = \"a\"\n"),
       {"config.b | \"a\" | -- @ui:select(options=[a, b]) | select"},
       {"warning dialsmith_core::parser: Failed to parse decorator '-- @ui:slider': Missing required parameter: "
        "min/max for slider"}},
      {"the candidate is never scanned as a decorator",
       region("-- @ui:slider(min=1, max=2)\n-- @ui:slider(min = 1, max = 2)\nconfig.a = 1\n"),
       {"-- @ui:slider(min | 1, max = 2) | -- @ui:slider(min=1, max=2) | slider"}, {}},
      {"candidate without \" = \" drops the decorator silently",
       region("-- @ui:slider\n-- a comment\nconfig.a=1\n-- @ui:text\nconfig.b = 2\n"),
       {"config.b | 2 | -- @ui:text | text"}, {}},
      {"any statement with \" = \" pairs",
       region("-- @ui:numerical\nlocal size  =  14\n"), {"local size | 14 | -- @ui:numerical | numerical"}, {}},
      {"only the first \" = \" splits",
       region("-- @ui:text\nconfig.a = b = c\n"), {"config.a | b = c | -- @ui:text | text"}, {}},
      {"a multi-line value keeps its first line",
       region("-- @ui:text\nconfig.keys = {\n-- @ui:numerical\n  x = 1,\n}\n"),
       {"config.keys | { | -- @ui:text | text", "x | 1, | -- @ui:numerical | numerical"}, {}},
      {"region starts and ends mid-line",
       "x -- <<TUNER-START>> -- @ui:text\nconfig.a = 1 -- <<TUNER-END>> y = 2\n",
       {"config.a | 1 | -- @ui:text | text"}, {}},
      {"Unicode whitespace is trimmed",
       region("\u3000-- @ui:text\u00a0\n\u2003\nconfig.a\u00a0 = \u00a01\u2028\n"),
       {"config.a | 1 | -- @ui:text | text"}, {}},
      {"empty decorator and bad character warn",
       region("-- @ui:\nconfig.a = 1\n-- @ui:slider(min=-5)\nconfig.b = 2\n"),
       {},
       {"warning dialsmith_core::parser: Failed to parse decorator '-- @ui:': Invalid decoration: Empty decorator "
        "annotation",
        "warning dialsmith_core::parser: Failed to parse decorator '-- @ui:slider(min=-5)': Parse error at position "
        "11: Unexpected character: '-'"}},
      {"a decorator with no assignment below gives no warning", region("-- @ui:slider\n"), {}, {}},
      {"braces in the decorator reach the log unformatted",
       region("-- @ui:x(a={}) {}\nconfig.a = 1\n"),
       {},
       {"warning dialsmith_core::parser: Failed to parse decorator '-- @ui:x(a={}) {}': Parse error at position 8: "
        "Unexpected token: LBRACE"}},
  };
  for (const WalkCase& c : cases) {
    // Cleared before every case, because one case's warnings must not count toward the next.
    captured_.str("");
    auto entries = parse_annotations(c.text);
    // The error message is streamed only when the assertion fails, to show why the walk was
    // rejected.
    ASSERT_TRUE(entries.has_value()) << c.name << ": " << entries.error().message();
    std::vector<std::string> described;
    for (const ConfigEntry& entry : *entries) described.push_back(describe(entry));
    EXPECT_EQ(described, c.entries) << c.name;
    EXPECT_EQ(warnings(), c.warnings) << c.name;

    // The streaming forms: counting warns the same way; a walk that ignores
    // problems and the streamed JSON are silent and give the same entries.
    captured_.str("");
    auto counts = count_annotations(c.text);
    ASSERT_TRUE(counts.has_value()) << c.name;
    EXPECT_EQ(counts->entries, entries->size()) << c.name;
    // Each failing decorator gives exactly one warning, so the failure count must equal the number
    // of expected warning lines.
    EXPECT_EQ(counts->failed, c.warnings.size()) << c.name;
    EXPECT_EQ(warnings(), c.warnings) << c.name;
    captured_.str("");
    std::vector<std::string> streamed;
    // Problems::Ignore makes this walk silent; the callback checks each streamed entry's positions
    // against the entry list's entry at the same index.
    auto streamed_count = for_each_annotation(
        c.text,
        [&](const ConfigEntry& entry) {
          // If more entries stream than the list holds, the index falls back to 0 instead of
          // reading past the end; the count check further down then reports the mismatch.
          const ConfigEntry& held = (*entries)[streamed.size() < entries->size() ? streamed.size() : 0];
          EXPECT_EQ(entry.line, held.line) << c.name;
          EXPECT_EQ(entry.decorator_line, held.decorator_line) << c.name;
          EXPECT_EQ(entry.value_offset, held.value_offset) << c.name;
          EXPECT_EQ(entry.value_length, held.value_length) << c.name;
          streamed.push_back(describe(entry));
        },
        Problems::Ignore);
    EXPECT_EQ(streamed_count, entries->size()) << c.name;
    EXPECT_EQ(streamed, c.entries) << c.name;
    std::string json;
    // The streamed writer returns the number of entries, and its joined pieces must equal the JSON
    // of the list.
    EXPECT_EQ(write_json_annotations(c.text, [&](std::string_view piece) { json += piece; }), entries->size());
    EXPECT_EQ(json, to_json_string(*entries)) << c.name;
    // Both the callback walk and the streamed JSON pass failing decorators over without logging,
    // so nothing is captured here.
    EXPECT_TRUE(warnings().empty()) << c.name;

    // Counted and written in one go: the count's warnings, then the same text.
    captured_.str("");
    std::string counted_json;
    auto counted = write_counted_json_annotations(
        c.text, [&](const ScanCounts&) { EXPECT_EQ(counted_json, "") << c.name; },
        [&](std::string_view piece) { counted_json += piece; });
    ASSERT_TRUE(counted.has_value()) << c.name;
    EXPECT_EQ(counted->entries, entries->size()) << c.name;
    EXPECT_EQ(counted->failed, c.warnings.size()) << c.name;
    EXPECT_EQ(warnings(), c.warnings) << c.name;
    // Split or not, the counted JSON must be the same text the plain streamed writer gave.
    EXPECT_EQ(counted_json, json) << c.name;
  }
}

// The JSON made while counting stops at a budget of a few MiB, or at a
// decorator too long to make room for in advance; a second walk makes the
// rest from there. Whatever the split, the text and the counts are those of
// the two separate walks, warnings included, in order.
TEST_F(ScannerTest, CountedJsonSplitsAnywhereWithoutAChange) {
  // A 240-byte label makes each decorator long, so 3000 of them put the JSON well past the counted
  // writer's budget.
  const std::string label(240, 'x');
  std::string many;  // about 2 MB of JSON: past the budget
  for (int i = 0; i < 3000; ++i) {
    // This runs for i equal to 1, 1001 and 2001, adding three decorators with no closing
    // parenthesis that fail to parse, so the first text has failures spread across the split. Its
    // lines end in CRLF.
    if (i % 1000 == 1) many += "-- @ui:slider(min=1\r\nconfig.broken_" + std::to_string(i) + " = 1\r\n";
    many += "  -- @ui:slider(min=0, max=" + std::to_string(i) + ", label=\"" + label + "\")\r\n";
    many += "config.size_" + std::to_string(i) + " = " + std::to_string(i % 100) + "\r\n\r\n";
  }
  // 70000 option bytes make a decorator longer than the counted writer's long-decorator limit of
  // 64 KiB, so the JSON is handed to the second walk at that decorator even far below the budget.
  const std::string long_options = "-- @ui:select(options=[" + std::string(70000, 'o') + ", b])\n";
  // The slider without min fails, the long select comes after two entries, and the select whose
  // candidate is the "-- @ui:text" line consumes that line, so "config.d = 4" gets no decorator.
  const std::string long_line = "-- @ui:text\nconfig.a = 1\n-- @ui:slider(max=1)\nconfig.b = 2\n" + long_options +
                                "config.c = \"o\"\n\n-- @ui:select(options=[\n-- @ui:text\nconfig.d = 4\n";
  // The third text puts a second over-long decorator after the first, so that part of the walk
  // also runs on long lines.
  const std::string texts[] = {region(many), region(long_line), region(long_line + long_options + "x = 1\n")};
  for (const std::string& text : texts) {
    captured_.str("");
    auto counts = count_annotations(text);
    const std::vector<std::string> counted_warnings = warnings();
    std::string json;
    // The plain streamed JSON is the reference text the counted writer must reproduce.
    ASSERT_TRUE(write_json_annotations(text, [&](std::string_view piece) { json += piece; }).has_value());

    captured_.str("");
    std::string counted_json;
    std::size_t pieces = 0;
    std::size_t count_calls = 0;
    auto counted = write_counted_json_annotations(
        text,
        [&](const ScanCounts& at) {
          ++count_calls;
          EXPECT_EQ(pieces, 0u);
          EXPECT_EQ(warnings(), counted_warnings);
          EXPECT_EQ(at.entries, counts->entries);
        },
        [&](std::string_view piece) {
          ++pieces;
          counted_json += piece;
        });
    ASSERT_TRUE(counted.has_value());
    // The counts are reported exactly once, even when the JSON is split between two walks.
    EXPECT_EQ(count_calls, 1u);
    EXPECT_EQ(counted->entries, counts->entries);
    EXPECT_EQ(counted->failed, counts->failed);
    // Every text holds a failing decorator, so the warning comparisons check real lines, not two
    // empty lists.
    EXPECT_GT(counted->failed, 0u);
    EXPECT_EQ(warnings(), counted_warnings);
    EXPECT_EQ(counted_json, json);
    // The text must also parse as JSON, with one array element per counted entry.
    EXPECT_EQ(nlohmann::json::parse(counted_json).size(), counts->entries);
  }
}

// Counted and written by pieces on several threads, a region gives what one
// walk on one thread gives: the same counts, the same warnings in the same
// order, the same JSON. Every piece size is tried, so pieces start after
// every kind of line there is a cut after.
TEST_F(ScannerTest, PiecesOnThreadsGiveWhatOneWalkGives) {
  // Gathers the walk cases into one region, with CRLF lines, Unicode blanks and escape sequences
  // in string values, so that cut points fall after every kind of line.
  const std::string body =
      "-- @ui:slider(min=8, max=72)\nconfig.font_size = 14\n"
      "-- @ui:slider(min=8, max=72)\n\n  \t\nconfig.size = 14\n"
      "-- @ui:color_picker\n\nconfig.colors = config.colors or {}\nconfig.tab = config.tab or {}\n"
      "config.colors.background = \"#000000\"\n"
      "-- @ui:color_picker\nconfig.colors = config.colors or {}\n\nconfig.colors.x = \"#000\"\n"
      "-- @ui:slider\nconfig.failing = 1\n"
      "-- @ui:select(options=[a, b])\r\nconfig.b = \"a\"\r\n\r\n"
      "-- @ui:slider(min=1, max=2)\n-- @ui:slider(min = 1, max = 2)\nconfig.chained = 1\n"
      "-- @ui:slider\n-- a comment\nconfig.a=1\n"
      "\u3000-- @ui:text\u00a0\n\u2003\nconfig.u\u00a0 = \u00a01\u2028\n"
      "-- @ui:\nconfig.empty = 1\n-- @ui:slider(min=-5)\nconfig.minus = 2\n"
      "-- @ui:text\nconfig.keys = {\n-- @ui:numerical\n  x = 1,\n}\n"
      "-- @ui:x(a={}) {}\nconfig.braces = 1\n"
      "plain = \"\\u{7FFFFFFF}\"\n-- @ui:text\nconfig.last = \"\\x41\"\n";
  // Besides the plain region, the texts vary where the first entry appears, end with a decorator
  // that has nothing below it, close the region mid-line, and end the region with a blank line
  // after a decorator.
  const std::string texts[] = {
      region(body),
      // No entry in the first pieces: the array's first entry comes later.
      region("x = 1\n-- @ui:slider\nconfig.a = 1\nlocal y = 2\n\n-- a comment\n" + body),
      // A decorator with nothing below it ends the walk.
      region(body + "-- @ui:text\n"),
      "-- <<TUNER-START>>\n" + body + "-- @ui:text\nconfig.z = 1-- <<TUNER-END>>",
      region("-- @ui:slider\nconfig.a = 1\nx = 2\n-- @ui:text\n\n"),
  };
  for (const std::string& text : texts) {
    captured_.str("");
    // A single-thread run gives the reference counts, warnings and JSON that every threaded run
    // must match.
    const ScanThreads one{.threads = 1};
    auto counts = count_annotations(text, one);
    ASSERT_TRUE(counts.has_value());
    const std::vector<std::string> expected_warnings = warnings();
    std::string json;
    ASSERT_TRUE(write_counted_json_annotations(
                    text, [](const ScanCounts&) {}, [&](std::string_view piece) { json += piece; }, one)
                    .has_value());
    ASSERT_EQ(nlohmann::json::parse(json).size(), counts->entries);

    for (std::size_t threads : {2, 3}) {
      // Piece sizes step by 1 with two threads and by 7 with three; a 700-byte text gives 700 runs
      // with two threads and 100 with three.
      for (std::size_t size = 1; size <= text.size(); size += threads == 2 ? 1 : 7) {
        const ScanThreads pieces{.threads = threads, .parallel_from = 0, .piece_bytes = size};
        const std::string label = "threads " + std::to_string(threads) + ", pieces of " + std::to_string(size);
        captured_.str("");
        auto piece_counts = count_annotations(text, pieces);
        ASSERT_TRUE(piece_counts.has_value()) << label;
        EXPECT_EQ(piece_counts->entries, counts->entries) << label;
        EXPECT_EQ(piece_counts->failed, counts->failed) << label;
        EXPECT_EQ(warnings(), expected_warnings) << label;

        captured_.str("");
        std::string piece_json;
        bool counted_first = false;
        auto written = write_counted_json_annotations(
            text,
            [&](const ScanCounts& at) {
              // Records whether the counts arrived before any JSON text, which every run must do.
              counted_first = piece_json.empty();
              EXPECT_EQ(at.entries, counts->entries) << label;
              EXPECT_EQ(warnings(), expected_warnings) << label;
            },
            [&](std::string_view piece) { piece_json += piece; }, pieces);
        ASSERT_TRUE(written.has_value()) << label;
        EXPECT_TRUE(counted_first) << label;
        EXPECT_EQ(written->entries, counts->entries) << label;
        EXPECT_EQ(written->failed, counts->failed) << label;
        // ASSERT stops at the first mismatching size instead of reporting the same fault for
        // hundreds of sizes.
        ASSERT_EQ(piece_json, json) << label;
      }
    }
  }
  // A text without markers must still fail when threads are asked for.
  EXPECT_FALSE(count_annotations("no markers", {.threads = 2, .parallel_from = 0}).has_value());
}

TEST_F(ScannerTest, CrlfLinesGiveTheSameEntries) {
  const std::string lf = region(
      "-- @ui:slider(min=8, max=72)\nconfig.font_size = 14\n\n-- @ui:color_picker\n"
      "config.colors = config.colors or {}\nconfig.colors.background = \"#000000\"\n");
  std::string crlf;
  // Puts a carriage return before every line feed, those of the markers and the lines outside the
  // region included.
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto from_lf = parse_annotations(lf);
  auto from_crlf = parse_annotations(crlf);
  ASSERT_TRUE(from_lf.has_value());
  ASSERT_TRUE(from_crlf.has_value());
  // Two entries: the font size, and the background after the skipped table initialisation.
  ASSERT_EQ(from_lf->size(), 2u);
  // The line splitter drops the carriage return before each line feed, so the JSON of both texts
  // must match exactly.
  EXPECT_EQ(to_json_string(*from_crlf), to_json_string(*from_lf));
}

TEST_F(ScannerTest, JsonOfTheEntries) {
  // An empty list gives "[]", the same as an empty region.
  EXPECT_EQ(to_json_string({}), "[]");

  auto entries = parse_annotations(
      region("-- @ui:slider(min=8, max=72)\nconfig.font_size = 14\n\n"
             "-- @ui:theme_selector(allow_custom=true)\nconfig.color_scheme = \"Dracula\"\n"));
  ASSERT_TRUE(entries.has_value());
  // Slider bounds print as floating-point numbers (8.0); a ui type not among the known kinds
  // becomes an object {"custom": name}; the value keeps its quotes, escaped.
  EXPECT_EQ(to_json_string(*entries),
            "[\n"
            "  {\n"
            "    \"key\": \"config.font_size\",\n"
            "    \"value\": \"14\",\n"
            "    \"annotation\": {\n"
            "      \"ui_type\": \"slider\",\n"
            "      \"params\": {\n"
            "        \"min\": 8.0,\n"
            "        \"max\": 72.0\n"
            "      }\n"
            "    },\n"
            "    \"decorator\": \"-- @ui:slider(min=8, max=72)\"\n"
            "  },\n"
            "  {\n"
            "    \"key\": \"config.color_scheme\",\n"
            "    \"value\": \"\\\"Dracula\\\"\",\n"
            "    \"annotation\": {\n"
            "      \"ui_type\": {\n"
            "        \"custom\": \"theme_selector\"\n"
            "      },\n"
            "      \"params\": {\n"
            "        \"allow_custom\": true\n"
            "      }\n"
            "    },\n"
            "    \"decorator\": \"-- @ui:theme_selector(allow_custom=true)\"\n"
            "  }\n"
            "]");
}

// Hostile input must stay linear: these finish at once when it does and
// would run for hours when it does not.
TEST_F(ScannerTest, HostileInputs) {
  std::string many;
  // 200000 decorators in a row; in each pair, the second line is consumed as the first's
  // candidate.
  for (int i = 0; i < 200000; ++i) many += "-- @ui:slider(min=1, max=2)\n";
  auto entries = parse_annotations(region(many));
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(entries->size(), 0u);  // each decorator is the previous one's candidate, without " = "

  std::string pairs;
  // Each decorator opens a string it never closes, and the line below contains " = ", so each is a
  // site whose parse fails: 100000 warnings and no entries.
  for (int i = 0; i < 100000; ++i) pairs += "-- @ui:text(q=\"\nx = \"\n";
  captured_.str("");
  entries = parse_annotations(region(pairs));
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(entries->size(), 0u);
  EXPECT_EQ(warnings().size(), 100000u);

  // A 1 MiB run of quotes in the decorator, 1 MiB of blanks before the value, and a 1 MiB line of
  // '=' with no " = " in it; only the decorator fails, with one warning.
  const std::string long_line = "-- @ui:x(a=\"" + std::string(1 << 20, '"') + "\n" + "config.a = " +
                                std::string(1 << 20, ' ') + "1\n" + std::string(1 << 20, '=') + "\n";
  captured_.str("");
  entries = parse_annotations(region(long_line));
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(entries->size(), 0u);
  EXPECT_EQ(warnings().size(), 1u);
}

}  // namespace
}  // namespace dialsmith_core::parser

namespace dialsmith_core::parser {
namespace {

// A long list streams in several pieces, each ending after a whole entry,
// which together are one JSON array of every entry.
TEST(ScannerJson, LongListsStreamInPiecesOfWholeEntries) {
  std::string body;
  for (int i = 0; i < 3000; ++i) body += "-- @ui:slider(min=0, max=100)\nconfig.size_" + std::to_string(i) + " = 5\n";
  const std::string text = "-- <<TUNER-START>>\n" + body + "-- <<TUNER-END>>\n";
  auto entries = parse_annotations(text);
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> pieces;
  // Pieces are cut when the text reaches 64 KiB, always just after a whole entry.
  write_json_array(*entries, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // More than two pieces shows the array really was cut, not only closed at the end.
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i + 1 < pieces.size()) {
      // Every piece but the last ends at an entry's closing brace; the last carries the array's
      // closing "\n]".
      EXPECT_TRUE(pieces[i].ends_with("\n  }")) << "piece " << i;
    }
    joined += pieces[i];
  }
  EXPECT_TRUE(joined.starts_with("[\n  {\n    \"key\": \"config.size_0\""));
  EXPECT_TRUE(joined.ends_with("\"decorator\": \"-- @ui:slider(min=0, max=100)\"\n  }\n]"));
  EXPECT_EQ(joined, to_json_string(*entries));
  EXPECT_EQ(nlohmann::json::parse(joined).size(), 3000u);

  // Made as the scan goes, the text comes in the same pieces.
  std::vector<std::string> streamed;
  // The scan-time writer cuts at the same 64 KiB threshold after a whole entry, so the same text
  // gives the same pieces.
  EXPECT_EQ(write_json_annotations(text, [&](std::string_view piece) { streamed.emplace_back(piece); }), 3000u);
  EXPECT_EQ(streamed, pieces);
}

}  // namespace
}  // namespace dialsmith_core::parser

namespace dialsmith_core::parser {
namespace {

// Where each entry came from: lines count from the top of the whole text, and
// the value span indexes the original bytes, whatever precedes the region (a
// byte-order mark, CRLF line ends, indentation, a trailing comment).
TEST(ScannerOrigin, LinesAndValueSpansIndexTheOriginalText) {
  // The 3-byte byte-order mark and CRLF ends come before the region, so line numbers and byte
  // offsets must count them.
  const std::string text =
      "\xEF\xBB\xBFlocal config = {}\r\n"           // 1
      "-- <<TUNER-START>>\r\n"                      // 2
      "-- @ui:slider(min=8, max=72)\r\n"            // 3
      "config.font_size = 14 -- points\r\n"         // 4
      "\r\n"                                        // 5
      "  -- @ui:select(options=\"a,b\")\r\n"        // 6
      "  config.colors = config.colors or {}\r\n"   // 7
      "  config.colors.x = 'a',  \r\n"              // 8
      "-- <<TUNER-END>>\r\n";
  auto entries = parse_annotations(text);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  const struct {
    std::size_t line, decorator_line;
    std::string value;
  } expected[] = {{4, 3, "14 -- points"}, {8, 6, "'a',"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const ConfigEntry& entry = (*entries)[i];
    EXPECT_EQ(entry.line, expected[i].line) << i;
    EXPECT_EQ(entry.decorator_line, expected[i].decorator_line) << i;
    EXPECT_EQ(entry.value, expected[i].value) << i;
    // The span indexes the original text, byte-order mark and carriage returns included, and gives
    // back exactly the stored value.
    EXPECT_EQ(text.substr(entry.value_offset, entry.value_length), entry.value) << i;
  }
}

// The silent scan reports every decorator that yields no entry, with its
// line, and logs nothing.
TEST(ScannerOrigin, SilentScanReportsDroppedDecorators) {
  const std::string text =
      "-- <<TUNER-START>>\n"                        // 1
      "-- @ui:slider\n"                             // 2: fails to parse
      "config.a = 1\n"                              // 3
      "-- @ui:slider(min=1, max=2)\n"               // 4: another decorator below
      "-- @ui:slider(min=1, max=2)\n"               // 5
      "-- @ui:slider(min=1, max=2)\n"               // 6: a comment below
      "-- just a comment\n"                         // 7
      "-- @ui:slider(min=1, max=2)\n"               // 8
      "config.b = 2\n"                              // 9
      "-- @ui:slider(min=1, max=2)\n"               // 10: nothing below
      "-- <<TUNER-END>>\n";
  // scan_annotations returns the entries together with one problem for every decorator that gave
  // no entry, in line order.
  auto scanned = scan_annotations(text);
  ASSERT_TRUE(scanned.has_value());
  ASSERT_EQ(scanned->entries.size(), 1u);
  EXPECT_EQ(scanned->entries[0].key, "config.b");
  EXPECT_EQ(scanned->entries[0].line, 9u);
  const std::vector<std::pair<ScanProblem::Kind, std::size_t>> expected = {
      {ScanProblem::Kind::DecoratorFailed, 2},
      {ScanProblem::Kind::FollowedByDecorator, 4},
      {ScanProblem::Kind::NotAnAssignment, 6},
      {ScanProblem::Kind::NoAssignment, 10},
  };
  ASSERT_EQ(scanned->problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(scanned->problems[i].kind, expected[i].first) << i;
    EXPECT_EQ(scanned->problems[i].line, expected[i].second) << i;
  }
  // The failed decorator's message is the parser's error alone, without the "Failed to parse
  // decorator" wording of the log.
  EXPECT_EQ(scanned->problems[0].message, "Missing required parameter: min/max for slider");
  EXPECT_EQ(scanned->problems[0].decorator, "-- @ui:slider");
  // Without markers, scan_annotations fails with the same error as the other entry points.
  EXPECT_EQ(scan_annotations("no markers").error().message(),
            "Config error: No tuner start marker found in configuration");
}

// A walk over the sites, each made into its entry, is the scan: the same
// entries and problems in the same order, with the same lines, spans and
// messages; a text without markers fails before any call.
TEST(ScannerOrigin, SitesMakeTheEntriesOfTheScan) {
  // The first text mixes a byte-order mark, CRLF ends, a failing decorator, a decorator followed
  // by another, one above "local x" and one with nothing below; the second has an indented entry
  // inside a returned table.
  const std::string texts[] = {
      "\xEF\xBB\xBFlocal config = {}\r\n"
      "-- <<TUNER-START>>\r\n"
      "-- @ui:slider(min=8, max=72)\r\n"
      "config.font_size = 14 -- points\r\n"
      "\r\n"
      "  -- @ui:select(options=\"a,b\")\r\n"
      "  config.colors = config.colors or {}\r\n"
      "  config.colors.x = 'a',  \r\n"
      "-- @ui:slider\r\n"
      "config.a = 1\r\n"
      "-- @ui:slider(min=1, max=2)\r\n"
      "-- @ui:slider(min=1, max=2)\r\n"
      "-- @ui:slider(min=8, max=72)\r\n"
      "config.font_size = 16\r\n"
      "-- @ui:slider(min=1, max=2)\r\n"
      "local x\r\n"
      "-- @ui:slider(min=1, max=2)\r\n"
      "-- <<TUNER-END>>",
      "-- <<TUNER-START>>\nreturn {\n  -- @ui:slider(min=1, max=2)\n  size = 1, -- c\n}\n-- <<TUNER-END>>\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Result<ScanResult> scanned = scan_annotations(text);
    ASSERT_TRUE(scanned.has_value());
    ScanResult walked;
    // Rebuilds the scan from the public pieces: for_each_site gives each decorator with its
    // assignment, and the problem callback gives the others.
    const Result<void> done = for_each_site(
        text,
        [&](const DecoratorSite& site) {
          // Parses the site's decorator into an entry; it fails exactly when the scan reports
          // DecoratorFailed.
          Result<ConfigEntry> entry = entry_of_site(text, site);
          if (entry) {
            walked.entries.push_back(std::move(*entry));
          } else {
            // Made as the scan makes a failed decorator's problem: the decorator's line and text,
            // and the message taken from the parser's error.
            walked.problems.push_back(ScanProblem{ScanProblem::Kind::DecoratorFailed, site.decorator_line,
                                                  std::string(site.decorator),
                                                  scan_problem_message(ScanProblem::Kind::DecoratorFailed,
                                                                       &entry.error())});
          }
        },
        [&](ScanProblem::Kind kind, std::size_t line, std::string_view decorator) {
          // The other kinds carry no parser error, so the message comes from the kind alone.
          walked.problems.push_back(ScanProblem{kind, line, std::string(decorator), scan_problem_message(kind)});
        });
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(walked.entries.size(), scanned->entries.size());
    for (std::size_t i = 0; i < walked.entries.size(); ++i) {
      const ConfigEntry& a = walked.entries[i];
      const ConfigEntry& b = scanned->entries[i];
      EXPECT_EQ(describe(a), describe(b)) << i;
      // Lines and value spans are compared as well as the entry texts.
      EXPECT_EQ(std::tie(a.line, a.decorator_line, a.value_offset, a.value_length),
                std::tie(b.line, b.decorator_line, b.value_offset, b.value_length))
          << i;
    }
    ASSERT_EQ(walked.problems.size(), scanned->problems.size());
    for (std::size_t i = 0; i < walked.problems.size(); ++i) {
      const ScanProblem& a = walked.problems[i];
      const ScanProblem& b = scanned->problems[i];
      EXPECT_EQ(std::tie(a.kind, a.line, a.decorator, a.message), std::tie(b.kind, b.line, b.decorator, b.message))
          << i;
    }
  }
  int calls = 0;
  // The end marker comes before the start, so the marker check fails and neither callback may run.
  const Result<void> failed = for_each_site(
      "-- <<TUNER-END>>\n-- @ui:slider(min=1, max=2)\nconfig.a = 1\n-- <<TUNER-START>>\n",
      [&](const DecoratorSite&) { ++calls; }, [&](ScanProblem::Kind, std::size_t, std::string_view) { ++calls; });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Config error: Invalid tuner marker positions");
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace dialsmith_core::parser
