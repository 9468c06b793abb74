#include "dialsmith_core/text/unicode.h"

#include <gtest/gtest.h>

namespace dialsmith_core::text {
namespace {

TEST(Utf8, StrictValidation) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xf0\x9f\x8e\xa8", true},
      {"\xff", false},
      {"\xc3", false},              // truncated
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"ok\x80", false},            // stray continuation
      // Long ASCII runs are checked a word at a time: a fault at any offset
      // of the word, or in the bytes after the last whole word, still counts.
      {"0123456789abcdef\xc3\xa9" "xyz", true},
      {"0123456789abcde\xff", false},
      {"0123456789\xc3\xa9" "abcdefgh\xc3", false},
      {"01234567\xe2\x82\xac" "01234567", true},
      {"0123456789abcdefg\xed\xa0\x80", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

TEST(Utf8, LossyReplacesEachIllFormedPartOnce) {
  EXPECT_EQ(to_utf8_lossy("a\xffz"), "a\xef\xbf\xbdz");
  EXPECT_EQ(to_utf8_lossy("a\xe2\x82z"), "a\xef\xbf\xbdz");  // truncated sequence: one replacement
  EXPECT_EQ(to_utf8_lossy("\xc3\xa9"), "\xc3\xa9");
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n\v\fx\f", "x"},
      {"\xc2\xa0x\xe3\x80\x80", "x"},       // no-break space, ideographic space
      {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},   // zero-width space is not white space
      {"\xc3\xa9", "\xc3\xa9"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(trim(input), expected) << input;
}

TEST(CaseMapping, FullUnicodeMappings) {
  EXPECT_EQ(to_upper("\xc3\x9f"), "SS");                                // ß
  EXPECT_EQ(to_upper("font"), "FONT");
  EXPECT_EQ(to_lower("TRUE"), "true");
  EXPECT_EQ(to_lower("\xce\x9f\xce\x94\xce\xa3"), "\xce\xbf\xce\xb4\xcf\x82");  // ΟΔΣ -> οδς (final sigma)
  EXPECT_EQ(to_lower("\xc3\x89T\xc3\x89"), "\xc3\xa9t\xc3\xa9");
}

}  // namespace
}  // namespace dialsmith_core::text
