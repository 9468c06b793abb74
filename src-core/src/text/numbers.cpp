/*
 * Formats doubles as text in four styles and parses decimal text strictly. Each formatter handles
 * non-finite values and zeros itself, then takes the shortest round-trip digits from std::to_chars
 * through shortest and lays them out with plain or exponential. json_number writes null for
 * non-finite values and uses plain notation for decimal exponents -5 to 15; debug_number does the
 * same from -4 and spells non-finite values out. plain_number never uses an exponent, and
 * config_number prints whole values with no fraction. parse_decimal checks its grammar by hand
 * before std::from_chars and settles out-of-range results as a signed infinity or zero.
 */
#include "dialsmith_core/text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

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
  // With no precision given, to_chars picks the shortest digits that read back exactly; scientific
  // form puts one digit before the point, e.g. 1.5e-07.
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
  // Skips the 'e' and a '+', which integer from_chars does not accept, while a '-' is read with
  // the number: 1.5e-07 gives digits "15" and exponent -7.
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, s.exponent);
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  return s;
}

// Plain notation; `keep_fraction` adds ".0" to whole numbers.
std::string plain(const Shortest& s, bool keep_fraction) {
  std::string out = s.negative ? "-" : "";
  const int len = static_cast<int>(s.digits.size());
  // Digits "15" with exponent -7 give point -6, so the output is "0.", six zeros and "15", that is
  // 0.00000015.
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
    // Digits "1" with exponent 16 give point 17, so sixteen zeros follow, as for 1e16.
    out.append(static_cast<std::size_t>(point - len), '0');
    if (keep_fraction) out += ".0";
  }
  return out;
}

std::string exponential(const Shortest& s) {
  std::string out = s.negative ? "-" : "";
  // The callers pass only finite non-zero values, so digits holds at least one digit.
  out += s.digits[0];
  if (s.digits.size() > 1) {
    out += '.';
    out.append(s.digits, 1);
  }
  out += 'e';
  // std::to_string writes no plus sign and no leading zeros, so 1e16 and 1.5e-7 come out instead
  // of to_chars' 1e+16 and 1.5e-07.
  out += std::to_string(s.exponent);
  return out;
}

std::string non_finite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-inf" : "inf";
}

std::string zero(double value, bool keep_fraction) {
  // value == 0 holds for both zeros; signbit is what keeps "-0".
  std::string out = std::signbit(value) ? "-0" : "0";
  if (keep_fraction) out += ".0";
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i - from;
}

// ASCII letters only: "\u0130NF" is not "inf".
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The grammar is checked before from_chars, which would also take a second
// sign ("+-5") and its own words ("nan(1)").
template <typename T>
std::optional<T> parse_decimal(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  // At most one sign is stripped, so a second sign, as in "+-5", fails the grammar check below.
  std::string_view body = !s.empty() && (s[0] == '+' || s[0] == '-') ? s.substr(1) : s;
  auto with_sign = [negative](T value) { return negative ? -value : value; };
  if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
    return with_sign(std::numeric_limits<T>::infinity());
  }
  if (equals_ignoring_ascii_case(body, "nan")) {
    // copysign gives the NaN the sign of the text, so "-NAN" yields a negative NaN.
    return std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
  }

  const std::size_t int_digits = count_digits(body, 0);
  std::size_t i = int_digits;
  std::size_t frac_start = i;
  std::size_t frac_digits = 0;
  if (i < body.size() && body[i] == '.') {
    frac_start = i + 1;
    frac_digits = count_digits(body, frac_start);
    i = frac_start + frac_digits;
  }
  // A digit is needed on one side of the point: ".5" and "5." pass, "." and "" do not.
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool exponent_negative = i < body.size() && body[i] == '-';
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = count_digits(body, i);
    if (exponent_digits == 0) return std::nullopt;
    for (std::size_t k = i; k < i + exponent_digits; ++k) {
      exponent = std::min<std::int64_t>(exponent * 10 + (body[k] - '0'), 1'000'000'000);  // saturates
    }
    if (exponent_negative) exponent = -exponent;
    i += exponent_digits;
  }
  if (i != body.size()) return std::nullopt;

  T value = 0;
  // body carries no sign; with_sign applies it afterwards, which also turns "-0" into negative
  // zero.
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc() && end == body.data() + body.size()) return with_sign(value);
  if (ec != std::errc::result_out_of_range) return std::nullopt;

  // Out of range: the power of ten of the leading non-zero digit says which way.
  std::string_view digits_before = body.substr(0, int_digits);
  std::string_view digits_after = body.substr(frac_start, frac_digits);
  std::int64_t lead = 0;
  if (std::size_t k = digits_before.find_first_not_of('0'); k != std::string_view::npos) {
    // lead is the power of ten of the first non-zero digit: "123456789e301" gives 8, and 8 + 301 >
    // 0 means infinity; "0.000123e-320" finds it at fraction index 3, so lead is -4 and the result
    // is zero.
    lead = static_cast<std::int64_t>(int_digits - 1 - k);
  } else if (std::size_t j = digits_after.find_first_not_of('0'); j != std::string_view::npos) {
    lead = -static_cast<std::int64_t>(j + 1);
  } else {
    return with_sign(T(0));
  }
  // A positive lead + exponent means a magnitude of at least 10, so the out-of-range result is an
  // overflow; otherwise it is an underflow to zero.
  return with_sign(lead + exponent > 0 ? std::numeric_limits<T>::infinity() : T(0));
}

}  // namespace

std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return zero(value, true);
  Shortest s = shortest(value);
  // 1e-5 prints as 0.00001 but 1e-6 as 1e-6; 1234567890123456.0 stays plain while 1e16 becomes
  // 1e16.
  if (s.exponent >= -5 && s.exponent <= 15) return plain(s, true);
  return exponential(s);
}

std::string debug_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  if (value == 0) return zero(value, true);
  Shortest s = shortest(value);
  // Plain only from exponent -4, so 1e-5 prints as 1e-5; non-finite values come out as NaN, inf or
  // -inf.
  if (s.exponent >= -4 && s.exponent <= 15) return plain(s, true);
  return exponential(s);
}

std::string plain_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  if (value == 0) return zero(value, false);
  // Never exponential: 1e-7 becomes 0.0000001 and 1e16 is written with all its zeros.
  return plain(shortest(value), false);
}

std::string config_number(double value) {
  if (std::isfinite(value) && value - std::trunc(value) == 0) {
    // Below 2^63 a whole value fits in int64, whose text has no ".0"; this also prints -0.0 as
    // "0". Larger whole values such as 1e22 are spelled out in full by plain.
    if (std::fabs(value) < 9223372036854775808.0) return std::to_string(static_cast<std::int64_t>(value));
    return plain(shortest(value), false);
  }
  return plain_number(value);
}

std::optional<double> parse_decimal_f64(std::string_view text) { return parse_decimal<double>(text); }

std::optional<float> parse_decimal_f32(std::string_view text) { return parse_decimal<float>(text); }

}  // namespace dialsmith_core::text
