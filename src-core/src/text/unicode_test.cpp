#include "dialsmith_core/text/unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "dialsmith_core/text/quote.h"
#include "unicode_tables.h"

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

std::string utf8(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

TEST(UnicodeTables, WhiteSpaceIsTheWhiteSpaceProperty) {
  struct Case {
    char32_t code_point;
    bool white;
  };
  const Case cases[] = {
      {U'\t', true},     {U'\n', true},     {0x0B, true},       {0x0C, true},       {U'\r', true},
      {U' ', true},       {0x85, true},       {0xA0, true},       {0x1680, true},     {0x2000, true},
      {0x2005, true},     {0x200A, true},     {0x2028, true},     {0x2029, true},     {0x202F, true},
      {0x205F, true},     {0x3000, true},
      {0x08, false},      {0x0E, false},      {0x1F, false},      {U'a', false},      {0x84, false},
      {0x86, false},      {0x9F, false},      {0xA1, false},      {0x167F, false},    {0x1681, false},
      {0x180E, false},    // Mongolian vowel separator: a format character since Unicode 6.3
      {0x1FFF, false},    {0x200B, false},    {0x200C, false},    {0x2027, false},    {0x202A, false},
      {0x2060, false},    {0x2FFF, false},    {0x3001, false},    {0xFEFF, false},    {0x10FFFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_unicode_whitespace(c.code_point), c.white) << std::hex << static_cast<unsigned>(c.code_point);
}

TEST(UnicodeTables, GeneralCategoryAtRunEdges) {
  using enum unicode_tables::GeneralCategory;
  struct Case {
    char32_t code_point;
    unicode_tables::GeneralCategory category;
  };
  const Case cases[] = {
      {0x00, Cc},     {0x1F, Cc},      {U' ', Zs},      {U'A', Lu},      {U'a', Ll},      {0x7F, Cc},
      {0x9F, Cc},     {0xA0, Zs},      {0xAD, Cf},      {0x01C5, Lt},    {0x02B0, Lm},    {0x0300, Mn},
      {0x0377, Ll},   {0x0378, Cn},    {0x0488, Me},    {0x0903, Mc},    {0x2028, Zl},    {0x2029, Zp},
      {0x200D, Cf},   {0x4E00, Lo},    {0x9FFF, Lo},    {0xAC00, Lo},    {0xD7A3, Lo},    {0xD7A4, Cn},
      {0xD800, Cs},   {0xDFFF, Cs},    {0xE000, Co},    {0xF8FF, Co},    {0xFDD0, Cn},    {0xFEFF, Cf},
      {0xFFFD, So},   {0xFFFF, Cn},    {0x1F3A8, So},   {0xE0001, Cf},   {0xF0000, Co},   {0x10FFFD, Co},
      {0x10FFFE, Cn}, {0x10FFFF, Cn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_tables::general_category(c.code_point), c.category) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

// Grapheme-extending marks are shown escaped on their own; spacing marks that
// do not extend a grapheme are not.
TEST(UnicodeTables, GraphemeExtendMarks) {
  struct Case {
    char32_t code_point;
    bool extend;
  };
  const Case cases[] = {
      {0x0300, true},  {0x0301, true},  {0x036F, true},   {0x0488, true},  {0x0591, true},
      {0x09BE, true},  // a spacing mark that still extends
      {0x200C, true},  {0x20DD, true},  {0xFE0F, true},   {0xFF9E, true},  {0x1D165, true},
      {0xE0020, true}, {0xE0100, true}, {0xE01EF, true},
      {0x02FF, false}, {0x0370, false}, {0x0903, false},  {0x0E33, false}, {U'e', false},
      {0xFE10, false}, {0x1D16D, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_tables::contains(unicode_tables::grapheme_extend, c.code_point), c.extend)
        << std::hex << static_cast<unsigned>(c.code_point);
    EXPECT_EQ(debug_quote(utf8(c.code_point)) != "\"" + utf8(c.code_point) + "\"", c.extend)
        << std::hex << static_cast<unsigned>(c.code_point);
  }
}

TEST(Trim, KeepsFormatCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xc2\x85x\xe2\x80\xa8\xe2\x80\xaf", "x"},                          // next line, line separator, narrow nbsp
      {"\xe1\x9a\x80x\xe2\x81\x9f", "x"},                                     // ogham space mark, math space
      {"\xef\xbb\xbfx\xef\xbb\xbf", "\xef\xbb\xbfx\xef\xbb\xbf"},                // byte order mark is no space
      {"\xe2\x80\x8a\xe2\x80\x80x", "x"},                                     // hair space, en quad
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(trim(input), expected) << input;
}

struct CaseMappingCase {
  const char* input;
  const char* upper;
  const char* lower;
};

TEST(CaseMapping, SpecialAndSimpleMappings) {
  const CaseMappingCase cases[] = {
      {"\xc3\x9f", "SS", "\xc3\x9f"},                                                     // ß
      {"\xc5\x89", "\xca\xbcN", "\xc5\x89"},                                             // ŉ -> ʼN
      {"\xc7\xb0", "J\xcc\x8c", "\xc7\xb0"},                                             // ǰ -> J + caron
      {"\xce\x90", "\xce\x99\xcc\x88\xcc\x81", "\xce\x90"},                             // ΐ -> Ι + diaeresis + acute
      {"\xef\xac\x80", "FF", "\xef\xac\x80"},                                             // ﬀ
      {"\xef\xac\x83x", "FFIX", "\xef\xac\x83x"},                                         // ﬃ
      {"\xe1\xbe\xb3", "\xce\x91\xce\x99", "\xe1\xbe\xb3"},                              // ᾳ -> ΑΙ
      {"\xc4\xb0", "\xc4\xb0", "i\xcc\x87"},                                             // İ -> i + dot above
      {"I\xc4\xb1", "II", "i\xc4\xb1"},                                                    // dotless ı: no Turkish rules
      {"\xc7\x85", "\xc7\x84", "\xc7\x86"},                                              // titlecase ǅ
      {"\xe1\x8e\xa0\xea\xad\xb0", "\xe1\x8e\xa0\xe1\x8e\xa0", "\xea\xad\xb0\xea\xad\xb0"},   // Cherokee Ꭰ ꭰ
      {"\xe1\x8f\xb8", "\xe1\x8f\xb0", "\xe1\x8f\xb8"},                                 // Cherokee ᏸ -> Ᏸ
      {"\xcd\x85", "\xce\x99", "\xcd\x85"},                                              // ypogegrammeni
      {"\xf0\x90\x90\x80\xf0\x90\x90\xa8", "\xf0\x90\x90\x80\xf0\x90\x90\x80",
       "\xf0\x90\x90\xa8\xf0\x90\x90\xa8"},                                              // Deseret, outside the BMP
      {"\xe2\x84\xaa", "\xe2\x84\xaa", "k"},                                             // Kelvin sign
      {"\xe4\xb8\xad" "1\xf0\x9f\x8e\xa8", "\xe4\xb8\xad" "1\xf0\x9f\x8e\xa8", "\xe4\xb8\xad" "1\xf0\x9f\x8e\xa8"},
      // Ill-formed parts become one U+FFFD each, as to_utf8_lossy does.
      {"a\xff\xc3\xa9", "A\xef\xbf\xbd\xc3\x89", "a\xef\xbf\xbd\xc3\xa9"},
      {"\xe2\x82\xc3\x89", "\xef\xbf\xbd\xc3\x89", "\xef\xbf\xbd\xc3\xa9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_upper(c.input), c.upper) << c.input;
    EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
  }
}

// Capital sigma lowers to ς after a cased letter (case-ignorable characters
// between are skipped) unless a cased letter follows the same way.
TEST(CaseMapping, FinalSigmaInContext) {
  const std::pair<const char*, const char*> cases[] = {
      {"\xce\x9f\xce\x94\xce\xa3 \xce\x9f\xce\x94\xce\xa3.", "\xce\xbf\xce\xb4\xcf\x82 \xce\xbf\xce\xb4\xcf\x82."},
      {"\xce\xa3", "\xcf\x83"},                        // alone: no cased letter before
      {"\xce\xa3\xce\x91", "\xcf\x83\xce\xb1"},          // at the start of a word
      {"A\xce\xa3'", "a\xcf\x82'"},                     // the apostrophe is case-ignorable
      {"A'\xce\xa3", "a'\xcf\x82"},
      {"A\xce\xa3'B", "a\xcf\x83'b"},                   // a letter after the apostrophe: not final
      {"A\xce\xa3\xcc\x88", "a\xcf\x82\xcc\x88"},         // combining mark after: still final
      {"A\xce\xa3" "1", "a\xcf\x82" "1"},                     // digits are not cased
      {"1\xce\xa3", "1\xcf\x83"},
      {"\xca\xb0\xce\xa3", "\xca\xb0\xcf\x83"},          // ʰ is cased but case-ignorable: skipped
      {"A\xca\xb0\xce\xa3", "a\xca\xb0\xcf\x82"},
      {"\xce\xa3\xce\xa3", "\xcf\x83\xcf\x82"},
  };
  for (const auto& [input, lower] : cases) EXPECT_EQ(to_lower(input), lower) << input;
  EXPECT_EQ(to_upper("\xcf\x82\xcf\x83"), "\xce\xa3\xce\xa3");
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
