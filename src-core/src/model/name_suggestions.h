// The model's name suggestions are the text layer's, so that widgets below the
// model suggest exactly alike.
#pragma once

#include "dialsmith_core/text/name_suggestions.h"

namespace dialsmith_core::model::detail {

using text::bounded_distance;
using text::nearest_names;

}  // namespace dialsmith_core::model::detail
