#include "dialsmith_core/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace dialsmith_core::text {
namespace {

// The shortest round-trip digits of a finite, non-zero double: value =
// 0.d1d2d3... scaled so that d1 stands at 10^exponent.
struct Shortest {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros
  int exponent = 0;    // decimal exponent of the first digit
};

Shortest shortest(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;  // 64 bytes always hold a double in scientific form
  Shortest s;
  const char* p = buf;
  if (*p == '-') {
    s.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') s.digits += *p;
  }
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, s.exponent);
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  return s;
}

// Plain notation; `keep_fraction` adds ".0" to whole numbers.
std::string plain(const Shortest& s, bool keep_fraction) {
  std::string out = s.negative ? "-" : "";
  const int len = static_cast<int>(s.digits.size());
  const int point = s.exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += s.digits;
  } else if (point < len) {
    out.append(s.digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(s.digits, static_cast<std::size_t>(point));
  } else {
    out += s.digits;
    out.append(static_cast<std::size_t>(point - len), '0');
    if (keep_fraction) out += ".0";
  }
  return out;
}

std::string exponential(const Shortest& s) {
  std::string out = s.negative ? "-" : "";
  out += s.digits[0];
  if (s.digits.size() > 1) {
    out += '.';
    out.append(s.digits, 1);
  }
  out += 'e';
  out += std::to_string(s.exponent);
  return out;
}

std::string non_finite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

std::string zero(double value, bool keep_fraction) {
  std::string out = std::signbit(value) ? "-0" : "0";
  if (keep_fraction) out += ".0";
  return out;
}

}  // namespace

std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return zero(value, true);
  Shortest s = shortest(value);
  if (s.exponent >= -5 && s.exponent <= 15) return plain(s, true);
  return exponential(s);
}

std::string debug_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  if (value == 0) return zero(value, true);
  Shortest s = shortest(value);
  if (s.exponent >= -4 && s.exponent <= 15) return plain(s, true);
  return exponential(s);
}

std::string plain_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  if (value == 0) return zero(value, false);
  return plain(shortest(value), false);
}

std::string config_number(double value) {
  if (std::isfinite(value) && value - std::trunc(value) == 0) {
    if (std::fabs(value) < 9223372036854775808.0) return std::to_string(static_cast<std::int64_t>(value));
    return plain(shortest(value), false);
  }
  return plain_number(value);
}

}  // namespace dialsmith_core::text
