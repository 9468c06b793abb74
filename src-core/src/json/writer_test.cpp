/*
 * Tests fix the exact text the writer produces: calls streamed in field order, the layout of
 * nested and empty containers, and the number forms. They also check nlohmann values converted
 * with keys in sorted order and the string escapes.
 */
#include "dialsmith_core/json/writer.h"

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
  // Shows that an integral double keeps ".0", a small fraction stays in fixed notation, and
  // infinity becomes null.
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
  // The values 0 and 255u are integers and print with no fraction, while 1.0 is a float and prints
  // as 1.0.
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
  // A default json is null. At top level it is written bare with no line break, because no
  // container is open.
  EXPECT_EQ(to_pretty_string(nlohmann::json()), "null");
}

TEST(JsonWriter, EscapesStringsAsJsonRequires) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"Dracula\"", R"("\"Dracula\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f \xc3\xa9 \xe2\x80\xba", "\"\x7f \xc3\xa9 \xe2\x80\xba\""},
  };
  for (const auto& [input, expected] : cases) {
    std::string out;
    append_json_string(out, input);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
}  // namespace dialsmith_core::json
