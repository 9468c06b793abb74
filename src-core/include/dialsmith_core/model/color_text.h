// Colour texts as WezTerm reads them: whether a string given for a colour
// setting is one WezTerm accepts, or one that makes it refuse the
// configuration.
//
// Contract:
//   - Accepted, as WezTerm's parser takes them: "#" followed by 3, 6, 9 or 12
//     hex digits (X11 meaning: "#abc" is "#a0b0c0"); "rgb:R/G/B" with 1 to 4
//     hex digits per field; "hsl:H S L" with three whole numbers; and what
//     the CSS colour parser behind it reads: the CSS colour names and
//     "transparent" in any ASCII case, hex without "#" (3, 4, 6 or 8 digits)
//     and the functions rgb(), rgba(), hsl(), hsla(), hwb(), hwba(), hsv(),
//     hsva() with three or four numeric arguments (units %, deg, grad, rad,
//     turn), separated by commas, blanks or "/".
//   - Refused: everything else, notably "#rrggbbaa" and "#rgba" (the hex
//     branch never falls back to the CSS parser), text outside ASCII and the
//     empty text.
//   - Pure functions; nothing allocates beyond the returned strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dialsmith_core::model {

// Whether WezTerm reads `text` as a colour.
bool wezterm_reads_color(std::string_view text);

// For "#rrggbbaa", the rgba() text WezTerm reads as the same colour
// ("#1e1e2ecc" -> "rgba(30, 30, 46, 0.8)"); nullopt for any other text.
std::optional<std::string> rgba_for_hex_with_alpha(std::string_view text);

}  // namespace dialsmith_core::model
