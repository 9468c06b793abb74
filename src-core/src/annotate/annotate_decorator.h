// The decorator the annotate engine adds above a known setting. Private to
// the core library.
#pragma once

#include <expected>
#include <string>

#include "dialsmith_core/annotate/annotate.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/known_settings.h"

namespace dialsmith_core::annotate::detail {

// The decorator line (without indentation) whose widget builds from
// `literal`: a slider range widened to include the number, a select that lists
// the text, a hex colour picker for "#rrggbb"; or why there is none.
std::expected<std::string, SkipReason> decorator_for(const settings::KnownSetting& setting,
                                                     const lua::Literal& literal);

}  // namespace dialsmith_core::annotate::detail
