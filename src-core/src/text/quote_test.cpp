#include "dialsmith_core/text/quote.h"

#include <gtest/gtest.h>

namespace dialsmith_core::text {
namespace {

TEST(DebugQuote, EscapesAsTheDiagnosticFormsShowThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"Fira Code", R"("Fira Code")"},
      {"it's", R"("it's")"},  // a single quote stays as it is
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\t\r\n", R"("\t\r\n")"},
      {std::string("nul\0x", 5), R"("nul\0x")"},
      {"\x1b[31m", R"("\u{1b}[31m")"},
      {"\x7f", R"("\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},                     // C1 control
      {"\xc2\xa0", R"("\u{a0}")"},                     // no-break space
      {"\xe2\x80\xa8", R"("\u{2028}")"},               // line separator
      {"\xc2\xad", R"("\u{ad}")"},                     // soft hyphen (format)
      {"e\xcc\x81", R"("e\u{301}")"},                  // combining acute accent
      {"\xee\x80\x80", R"("\u{e000}")"},               // private use
      {"\xc3\xa9\xc3\xbc \xe2\x80\xba \xf0\x9f\x8e\xa8", "\"\xc3\xa9\xc3\xbc \xe2\x80\xba \xf0\x9f\x8e\xa8\""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(debug_quote(input), expected) << input;
}

}  // namespace
}  // namespace dialsmith_core::text
