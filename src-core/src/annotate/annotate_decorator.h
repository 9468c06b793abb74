// The decorator the annotate engine adds above a setting the WezTerm
// reference describes. Private to the annotate layer.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "dialsmith_core/annotate/annotate.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/settings_reference.h"

namespace dialsmith_core::annotate::detail {

struct Decorator {
  Control control = Control::Slider;
  std::string text;  // the decorator line, without indentation
};

// The decorator whose widget builds from the value `literal` of a setting
// the reference describes: a toggle for a boolean, a slider with the
// reference's range widened to include the number (type=int for integers), a
// select of WezTerm's exact values for an enumeration, a hex colour picker
// for "#rrggbb", the colour scheme chooser for `color_scheme`, and a text
// box (a select that allows any text) for other texts; or why there is none.
std::expected<Decorator, SkipReason> decorator_for(const model::SettingReference& setting,
                                                   const lua::Literal& literal);

// The decorator of a font setting whose value is a font call with an editable
// family.
Decorator font_decorator(const model::SettingReference& setting);

}  // namespace dialsmith_core::annotate::detail
