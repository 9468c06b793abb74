#include "dialsmith_core/text/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace dialsmith_core::json {
namespace {

TEST(JsonWriter, StreamsRecordsInFieldOrderWithThePrettyLayout) {
  JsonWriter w;
  w.begin_object();
  w.key("zeta");
  w.string("first");
  w.key("list");
  w.begin_array();
  w.number(8);
  w.number(0.00001);
  w.number(std::numeric_limits<double>::infinity());
  w.end_array();
  w.key("empty_list");
  w.begin_array();
  w.end_array();
  w.key("empty_object");
  w.begin_object();
  w.end_object();
  w.key("n");
  w.integer(-1000);
  w.key("flag");
  w.boolean(true);
  w.key("none");
  w.null();
  w.end_object();
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"zeta\": \"first\",\n"
            "  \"list\": [\n"
            "    8.0,\n"
            "    0.00001,\n"
            "    null\n"
            "  ],\n"
            "  \"empty_list\": [],\n"
            "  \"empty_object\": {},\n"
            "  \"n\": -1000,\n"
            "  \"flag\": true,\n"
            "  \"none\": null\n"
            "}");
}

TEST(JsonWriter, GenericValuesKeepSortedKeysAndOurNumberForms) {
  nlohmann::json value = {{"step", 1.0}, {"precision", 0}, {"a", 0.501960813999176}, {"big", 1e16}, {"u", 255u}};
  EXPECT_EQ(to_pretty_string(value),
            "{\n"
            "  \"a\": 0.501960813999176,\n"
            "  \"big\": 1e16,\n"
            "  \"precision\": 0,\n"
            "  \"step\": 1.0,\n"
            "  \"u\": 255\n"
            "}");
  EXPECT_EQ(to_pretty_string(nlohmann::json::array()), "[]");
  EXPECT_EQ(to_pretty_string(nlohmann::json()), "null");
}

TEST(JsonWriter, EscapesStringsAsJsonRequires) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"Dracula\"", R"("\"Dracula\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\xc3\xa9 \xe2\x80\xba \xe2\x80\xaf \xf0\x9f\x8e\xa8", "\"\xc3\xa9 \xe2\x80\xba \xe2\x80\xaf \xf0\x9f\x8e\xa8\""},
      // What a terminal would act on: DEL, C1 controls, bidirectional formatting.
      {"a\x7f", R"("a\u007f")"},
      {"\xc2\x80\xc2\x9b[2J\xc2\x9f\xc2\xa0", "\"\\u0080\\u009b[2J\\u009f\xc2\xa0\""},
      {"x\xe2\x80\xaa" "ab\xe2\x80\xaey\xe2\x81\xa6\xe2\x81\xa9", R"("x\u202aab\u202ey\u2066\u2069")"},
  };
  for (const auto& [input, expected] : cases) {
    std::string out;
    append_json_string(out, input);
    EXPECT_EQ(out, expected);
    // Still the same JSON value.
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), input);
  }
}

// Plain text is skipped a word at a time up to the first byte that may need
// escaping: a special character at any offset of the word, with plain text
// and other special characters after it, is escaped and nothing is skipped.
TEST(JsonWriter, EscapesACharacterAtAnyOffsetOfAPlainRun) {
  const std::pair<std::string, std::string> specials[] = {
      {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {std::string(1, '\0'), "\\u0000"}, {"\x1f", "\\u001f"},
      {"\x7f", "\\u007f"}, {"\xc2\x9b", "\\u009b"}, {"\xe2\x80\xae", "\\u202e"}, {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const auto& [special, escaped] : specials) {
    for (std::size_t offset = 0; offset <= 17; ++offset) {
      const std::string before(offset, 'a');
      const std::string input = before + special + "bcdefgh\"ijklmnop" + special + "q";
      std::string out;
      append_json_string(out, input);
      EXPECT_EQ(out, "\"" + before + escaped + "bcdefgh\\\"ijklmnop" + escaped + "q\"") << "offset " << offset;
    }
  }
}

// Long texts are escaped in pieces: a piece never ends inside a character,
// so a text made of one unit repeated is the unit's escape repeated, with
// multi-byte characters, escapes and unsafe characters on every boundary.
TEST(JsonWriter, EscapesLongTextsLikeShortOnes) {
  const std::string units[] = {
      "a\xc3\xa9\"\xe2\x80\xae",  // 7 bytes: the pieces end at every offset in turn
      "\xf0\x9f\x8e\xa8\x01",       // a four-byte character and a control
      "\x80\x80\x80\x80\x80",       // continuation bytes with no lead (invalid UTF-8)
  };
  for (const std::string& unit : units) {
    std::string escaped_unit;
    append_json_string(escaped_unit, unit);
    const std::string inner = escaped_unit.substr(1, escaped_unit.size() - 2);
    std::string text;
    std::string expected = "\"";
    for (int i = 0; i < 3000; ++i) {
      text += unit;
      expected += inner;
    }
    expected += '"';
    std::string out = "prefix";
    append_json_string(out, text);
    EXPECT_EQ(out, "prefix" + expected) << unit;
  }
}

}  // namespace
}  // namespace dialsmith_core::json
