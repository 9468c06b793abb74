// The value rules of the whole-file check: what WezTerm refuses in one
// literal given for a described setting.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/settings_reference.h"

namespace dialsmith_core::model::detail {

struct ValueProblem {
  std::string_view rule;  // "wrong_type", "enum_value", "integer", "out_of_range", "unit", "color"
  std::string message;
};

// Names suggested for a value that is not one of a setting's names, kept per
// setting and value: a file repeating a wrong value pays for the edit
// distances once.
class ValueSuggestions {
 public:
  const std::vector<std::string_view>& nearest(std::string_view path, std::string_view value,
                                               std::span<const std::string_view> names);

 private:
  std::unordered_map<std::string, std::vector<std::string_view>> cache_;
};

// What WezTerm refuses in `literal`, written `written` in the file, for the
// setting `ref`; nullopt when it takes it (or nothing is known to judge by).
std::optional<ValueProblem> value_problem(const SettingReference& ref, const lua::Literal& literal,
                                          std::string_view written, ValueSuggestions& suggestions);

// "; did you mean 'a'?", "; did you mean 'a' or 'b'?", "; did you mean 'a',
// 'b' or 'c'?", or "" for no names.
std::string did_you_mean(std::span<const std::string_view> names);
std::string did_you_mean(std::span<const std::string> names);

// When the first of `names` is `name` in another letter case, that one alone:
// the others are only further off.
void keep_exact_case_match(std::string_view name, std::vector<std::string>& names);
void keep_exact_case_match(std::string_view name, std::vector<std::string_view>& names);

}  // namespace dialsmith_core::model::detail
