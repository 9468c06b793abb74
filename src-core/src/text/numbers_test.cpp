/*
 * Tests the number formatters and the strict decimal parsers. One table pins the JSON, debug,
 * plain and config spellings of ordinary, boundary and non-finite doubles, and further loops feed
 * the text back through strtod and require the same double. The parsing table gives the double and
 * float result, or a rejection, for each text, and expect_same_number compares them so that the
 * sign of a zero or a NaN counts as well as its value.
 */
#include "dialsmith_core/text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace dialsmith_core::text {
namespace {

// strtod reads both plain digits and exponent forms, so equality with the original value proves a
// round trip; only finite values are passed here.
double read_back(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A value with its expected text in each form; a null plain or config entry skips that check,
// which is used for 1.5e300, whose plain spelling runs to 301 digits.
struct Case {
  double value;
  const char* json;
  const char* debug;
  const char* plain;
  const char* config;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, EveryFormOfEveryKindOfValue) {
  const Case cases[] = {
      {8, "8.0", "8.0", "8", "8"},
      {14, "14.0", "14.0", "14", "14"},
      {0.5, "0.5", "0.5", "0.5", "0.5"},
      {12.25, "12.25", "12.25", "12.25", "12.25"},
      {0.0, "0.0", "0.0", "0", "0"},
      {-0.0, "-0.0", "-0.0", "-0", "0"},
      {-3, "-3.0", "-3.0", "-3", "-3"},
      {0.1, "0.1", "0.1", "0.1", "0.1"},
      {0.001, "0.001", "0.001", "0.001", "0.001"},
      // 1e-4 starts the plain range of the debug form, 1e-5 that of JSON.
      {1e-4, "0.0001", "0.0001", "0.0001", "0.0001"},
      {1e-5, "0.00001", "1e-5", "0.00001", "0.00001"},
      {1.5e-5, "0.000015", "1.5e-5", "0.000015", "0.000015"},
      {1e-6, "1e-6", "1e-6", "0.000001", "0.000001"},
      {1.5e-7, "1.5e-7", "1.5e-7", "0.00000015", "0.00000015"},
      {1e-7, "1e-7", "1e-7", "0.0000001", "0.0000001"},
      {100, "100.0", "100.0", "100", "100"},
      {1234567890123456.0, "1234567890123456.0", "1234567890123456.0", "1234567890123456", "1234567890123456"},
      {1e16, "1e16", "1e16", "10000000000000000", "10000000000000000"},
      {1.5e300, "1.5e300", "1.5e300", nullptr, nullptr},
      {-2.5e-7, "-2.5e-7", "-2.5e-7", "-0.00000025", "-0.00000025"},
      {0.501960813999176, "0.501960813999176", "0.501960813999176", "0.501960813999176", "0.501960813999176"},
      {static_cast<double>(0.1f), "0.10000000149011612", "0.10000000149011612", "0.10000000149011612",
       "0.10000000149011612"},
      {kInf, "null", "inf", "inf", "inf"},
      {-kInf, "null", "-inf", "-inf", "-inf"},
      {std::nan(""), "null", "NaN", "NaN", "NaN"},
  };
  // SCOPED_TRACE labels any failure with the case's JSON form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(json_number(c.value), c.json);
    EXPECT_EQ(debug_number(c.value), c.debug);
    if (c.plain) {
      EXPECT_EQ(plain_number(c.value), c.plain);
    }
    if (c.config) {
      EXPECT_EQ(config_number(c.value), c.config);
    }
  }
}

TEST(Numbers, WholeNumbersBeyondSixtyFourBitsStillReadBack) {
  // 9223372036854775808 is 2^63, the first value past int64, so config_number takes its plain
  // path; -1e19, 1e22 and 1.5e300 lie further out. The checks require no point, no exponent and an
  // exact read-back.
  for (double v : {9223372036854775808.0, -1e19, 1e22, 1.5e300}) {
    std::string text = config_number(v);
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(read_back(text), v) << text;
    EXPECT_EQ(read_back(plain_number(v)), v);
  }
}

TEST(Numbers, EveryFormReadsBackAsTheSameDouble) {
  // Values with long shortest forms and the ends of the range: the smallest normal double, the
  // smallest subnormal 5e-324 and the largest finite double.
  for (double v : {3.141592653589793, 1e-300, 2.2250738585072014e-308, 5e-324, 1.7976931348623157e308, 123456.789,
                   0.3, 2.0 / 3.0}) {
    EXPECT_EQ(read_back(json_number(v)), v);
    EXPECT_EQ(read_back(debug_number(v)), v);
    EXPECT_EQ(read_back(plain_number(v)), v);
  }
}

// Equal as numbers, and equal in sign for zeros and NaN.
template <typename T>
void expect_same_number(std::optional<T> got, std::optional<T> want) {
  // ASSERT stops here when exactly one side is empty, so the dereferences below never touch an
  // empty optional.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  // NaN never compares equal, even to itself, so only its being NaN is checked.
  if (std::isnan(*want)) {
    EXPECT_TRUE(std::isnan(*got)) << *got;
  } else {
    EXPECT_EQ(*got, *want);
  }
  // The sign is checked on its own, since -0.0 == 0.0 holds and a NaN's sign cannot be seen
  // through ==.
  EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << *got;
}

TEST(ParseDecimal, ReadsBothWidthsAndRejectsEverythingElse) {
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
  // This local Case hides the formatting Case above for the rest of this test.
  struct Case {
    std::string_view text;
    std::optional<double> f64;  // absent: rejected
    std::optional<float> f32;
  };
  // Some texts split the widths: 1e39 overflows only float, and 1e-50 and 1e-310 become zero as
  // floats while the double keeps them. Rejected texts include doubled signs, surrounding spaces,
  // hex, digit separators and non-ASCII lookalikes.
  const Case cases[] = {
      {"14", 14.0, 14.0f},
      {"+3", 3.0, 3.0f},
      {"-2.5e3", -2500.0, -2500.0f},
      {".5", 0.5, 0.5f},
      {"5.", 5.0, 5.0f},
      {"007", 7.0, 7.0f},
      {"1E-2", 0.01, 0.01f},
      {"1e+5", 1e5, 1e5f},
      {"0.1", 0.1, 0.1f},
      {"-0", -0.0, -0.0f},
      {"-0.0e-7", -0.0, -0.0f},
      // The words, in any ASCII letter case, with either sign.
      {"inf", kInf, kInfF},
      {"INF", kInf, kInfF},
      {"-Infinity", -kInf, -kInfF},
      {"+iNfInItY", kInf, kInfF},
      {"nan", kNaN, kNaNF},
      {"+NaN", kNaN, kNaNF},
      {"-NAN", -kNaN, -kNaNF},
      // Rounded once, straight to the width: this text lies just above the
      // midpoint between 1 and the next float, and exactly on it as a double.
      {"1.00000005960464477539062500001", 1.0 + 0x1p-24, 1.0f + 0x1p-23f},
      // Beyond the range: infinity or zero by the order of magnitude, signed.
      {"1e39", 1e39, kInfF},
      {"-1e39", -1e39, -kInfF},
      {"1e400", kInf, kInfF},
      {"-1e400", -kInf, -kInfF},
      {"123456789e301", kInf, kInfF},
      {"0.000123e-320", 0.0, 0.0f},
      {"1e99999999999999999999", kInf, kInfF},
      {"1e-50", 1e-50, 0.0f},
      {"-1e-50", -1e-50, -0.0f},
      {"1e-310", 1e-310, 0.0f},  // a subnormal double stays
      {"0.00001e-400", 0.0, 0.0f},
      {"-0.0001e-400", -0.0, -0.0f},
      {"0e999", 0.0, 0.0f},
      {"0.000000001e-99999999999999999999", 0.0, 0.0f},
      // Not numbers.
      {"", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-.", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},
      {"1e+", std::nullopt, std::nullopt},
      {"e5", std::nullopt, std::nullopt},
      {".e5", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"1.5.2", std::nullopt, std::nullopt},
      {"1e5.5", std::nullopt, std::nullopt},
      {"1_000", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {"infin", std::nullopt, std::nullopt},
      {"infinityy", std::nullopt, std::nullopt},
      {"nan(1)", std::nullopt, std::nullopt},
      {"+-inf", std::nullopt, std::nullopt},
      {"\u0130NF", std::nullopt, std::nullopt},  // no Unicode case folding
      {"\u0131nf", std::nullopt, std::nullopt},
      {"\uff11", std::nullopt, std::nullopt},  // a full-width digit
  };
  // Every text is parsed at both widths, so each row checks the double and the float result
  // separately.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    expect_same_number(parse_decimal_f64(c.text), c.f64);
    expect_same_number(parse_decimal_f32(c.text), c.f32);
  }
}

}  // namespace
}  // namespace dialsmith_core::text
