#include "dialsmith_core/text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace dialsmith_core::text {
namespace {

double read_back(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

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
  for (double v : {9223372036854775808.0, -1e19, 1e22, 1.5e300}) {
    std::string text = config_number(v);
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(read_back(text), v) << text;
    EXPECT_EQ(read_back(plain_number(v)), v);
  }
}

TEST(Numbers, EveryFormReadsBackAsTheSameDouble) {
  for (double v : {3.141592653589793, 1e-300, 2.2250738585072014e-308, 5e-324, 1.7976931348623157e308, 123456.789,
                   0.3, 2.0 / 3.0}) {
    EXPECT_EQ(read_back(json_number(v)), v);
    EXPECT_EQ(read_back(debug_number(v)), v);
    EXPECT_EQ(read_back(plain_number(v)), v);
  }
}

}  // namespace
}  // namespace dialsmith_core::text
