// Every textual form of a double, in one place, and the one reader of
// decimal number text.
//
// All forms use the shortest digits that read back as the same double
// (std::to_chars); they differ in where exponent notation starts, in how whole
// numbers and non-finite values look:
//
//   value      json       debug      plain        config
//   8          8.0        8.0        8            8
//   0.5        0.5        0.5        0.5          0.5
//   1e-5       0.00001    1e-5       0.00001      0.00001
//   1e16       1e16       1e16       10000000000000000  10000000000000000
//   -0.0       -0.0       -0.0       -0          0
//   inf        (null)     inf        inf          inf
//   NaN        (null)     NaN        NaN          NaN
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dialsmith_core::text {

// JSON number: plain notation from 1e-5 up to (excluding) 1e16 in magnitude,
// whole numbers keep ".0", zero is "0.0"; otherwise mantissa "e" exponent
// without a plus sign ("1e16", "1.5e-7"). Non-finite values have no JSON form:
// the caller writes null (the JSON writer does so).
std::string json_number(double value);

// Diagnostic (debug/dump) form: plain from 1e-4 up to (excluding) 1e16 with at
// least one fractional digit, otherwise exponent form ("1e-5", "1e16");
// "inf", "-inf", "NaN".
std::string debug_number(double value);

// Plain decimal notation, never an exponent, no ".0" for whole numbers
// ("150", "0.001", "0.0000001", "-0"); "inf", "-inf", "NaN". Used in messages
// and in the Markdown documentation.
std::string plain_number(double value);

// Configuration-file text: whole numbers as integer digits without sign for
// zero ("14", "-3", "0" for -0.0), other numbers in plain notation.
std::string config_number(double value);

// Reads a whole text as a decimal number: an optional "+" or "-", then "inf",
// "infinity" or "nan" in any ASCII letter case, or digits with an optional
// fraction (either side of the point may be empty, not both) and an optional
// exponent ("e" or "E", an optional sign, digits). Nothing else is accepted:
// no white space, no hexadecimal, no digit separators. The text is rounded
// once, straight to the target type; magnitudes beyond its range become
// infinity and those below its smallest value zero, keeping the sign (NaN
// keeps it too).
std::optional<double> parse_decimal_f64(std::string_view text);
std::optional<float> parse_decimal_f32(std::string_view text);

}  // namespace dialsmith_core::text
