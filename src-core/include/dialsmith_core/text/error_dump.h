// The single-line dump form of an error, for diagnosis:
// `Config { message: "No tuner start marker found in configuration" }`. The
// kind's name, then its fields by name with texts in the debug-quoted form of
// quote.h. It lives above the error type because it needs that quoting.
#pragma once

#include <string>

#include "dialsmith_core/base/error.h"

namespace dialsmith_core::text {

std::string dump_error(const DialsmithError& error);

}  // namespace dialsmith_core::text
