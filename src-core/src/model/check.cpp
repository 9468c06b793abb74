// The whole-file check (contract in check.h): one compile, one walk of the
// assignments, and per assignment a lookup in the settings reference.
//
// Suggestions ("did you mean") are the costly part: an edit distance against
// every sibling setting or every built-in scheme. They are kept per distinct
// name, so a file repeating a misspelt name a million times pays for it once
// and the check stays linear in the size of the text.
#include "dialsmith_core/model/check.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/color_schemes.h"
#include "dialsmith_core/model/setting_paths.h"
#include "dialsmith_core/model/settings_reference.h"
#include "check_values.h"
#include "name_suggestions.h"
#include "user_schemes.h"

namespace dialsmith_core::model {
namespace {

constexpr std::size_t kSuggestions = 3;
constexpr std::string_view kChunkPrefix = "[string \"config\"]:";

std::string_view parent_of(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : path.substr(0, dot);
}

std::string_view leaf_of(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

// The last keys of the reference's paths, grouped by the table they sit in
// ("" for the top level): a misspelt key is compared with its siblings' keys,
// so that the distance allowed follows the key's length, not the path's.
const std::unordered_map<std::string_view, std::vector<std::string_view>>& sibling_keys() {
  static const auto* const groups = [] {
    auto* made = new std::unordered_map<std::string_view, std::vector<std::string_view>>();
    for (const SettingReference& ref : settings_reference()) (*made)[parent_of(ref.path)].push_back(leaf_of(ref.path));
    return made;
  }();
  return *groups;
}

// The compiler's "[string "config"]:3: message" as a finding on line 3.
Finding compile_finding(std::string_view error) {
  Finding finding{.line = 0, .setting = {}, .severity = Severity::Error, .rule = "does_not_compile", .message = {}};
  if (error.starts_with(kChunkPrefix)) {
    std::string_view rest = error.substr(kChunkPrefix.size());
    std::size_t digits = 0;
    std::size_t line = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      line = line * 10 + static_cast<std::size_t>(rest[digits] - '0');
      ++digits;
    }
    if (digits > 0 && rest.substr(digits).starts_with(": ")) {
      finding.line = line;
      error = rest.substr(digits + 2);
    }
  }
  finding.message = "the file does not compile, so WezTerm loads none of it: " + std::string(error);
  return finding;
}

class Checker {
 public:
  Checker(std::string_view text, const CheckOptions& options) : text_(text), options_(options) {}

  std::vector<Finding> run() {
    assignments_ = find_setting_assignments(text_);
    for (const SettingAssignment& a : assignments_) check(a);
    return std::move(findings_);
  }

 private:
  void add(const SettingAssignment& a, Severity severity, std::string_view rule, std::string message) {
    findings_.push_back(Finding{.line = a.line,
                                .setting = a.path,
                                .severity = severity,
                                .rule = std::string(rule),
                                .message = std::move(message)});
  }

  void check(const SettingAssignment& a) {
    const SettingReference* ref = find_setting_reference(a.path);
    if (ref == nullptr) {
      check_name(a);
      return;
    }
    const std::size_t value_end = static_cast<std::size_t>(a.value.data() - text_.data()) + a.value.size();
    const auto literal = lua::editable_literal(text_, a.value, value_end);
    if (!literal) return;
    const std::string_view written = a.value.substr(0, literal->length);
    if (auto problem = detail::value_problem(*ref, *literal, written, value_suggestions_)) {
      add(a, Severity::Error, problem->rule, std::move(problem->message));
      return;
    }
    if (a.path == "color_scheme" && literal->kind == lua::LiteralKind::String && !literal->replaced) {
      check_scheme(a, literal->value, written);
    }
  }

  // A name the reference does not hold: judged at the top level and inside
  // tables whose keys it describes; other tables are free-form.
  void check_name(const SettingAssignment& a) {
    if (auto note = removed_setting_note(a.path)) {
      add(a, Severity::Warning, "removed_setting",
          "WezTerm no longer has this setting" + (note->empty() ? std::string() : ": " + std::string(*note)));
      return;
    }
    if (a.depth > 0 && !is_reference_table(a.table)) {
      check_root(a);
      return;
    }
    add(a, Severity::Warning, "unknown_setting",
        "WezTerm has no setting '" + a.path + "'" + detail::did_you_mean(suggest_name(a.path)));
  }

  // `config.colours.foreground = ...` or `config.colors.tabbar.background =
  // ...` names a table WezTerm does not have: the first unknown level is
  // named (once per line, not once per key below it).
  void check_root(const SettingAssignment& a) {
    if (a.key.find('.') == std::string::npos) return;
    std::size_t end = a.path.find('.');
    while (end != std::string::npos) {
      const std::string_view prefix = std::string_view(a.path).substr(0, end);
      if (find_setting_reference(prefix) == nullptr && !is_reference_table(prefix)) break;
      end = a.path.find('.', end + 1);
    }
    if (end == std::string::npos) return;
    const std::string unknown = a.path.substr(0, end);
    const std::string_view parent = parent_of(unknown);
    if (removed_setting_note(unknown) || (!parent.empty() && !is_reference_table(parent))) return;
    findings_.push_back(Finding{.line = a.line,
                                .setting = unknown,
                                .severity = Severity::Warning,
                                .rule = "unknown_setting",
                                .message = "WezTerm has no setting '" + unknown + "'" +
                                           detail::did_you_mean(suggest_name(unknown))});
  }

  const std::vector<std::string>& suggest_name(const std::string& path) {
    auto [cached, fresh] = name_suggestions_.try_emplace(path);
    if (!fresh) return cached->second;
    const std::string_view parent = parent_of(path);
    const auto group = sibling_keys().find(parent);
    if (group == sibling_keys().end()) return cached->second;
    for (std::string_view key : detail::nearest_names(leaf_of(path), group->second, kSuggestions)) {
      cached->second.push_back(parent.empty() ? std::string(key) : std::string(parent) + "." + std::string(key));
    }
    detail::keep_exact_case_match(path, cached->second);
    return cached->second;
  }

  void check_scheme(const SettingAssignment& a, const std::string& name, std::string_view written) {
    if (find_color_scheme(name) != nullptr) return;
    const detail::UserSchemes& user = user_schemes();
    if (!user.complete || std::ranges::find(user.names, name) != user.names.end()) return;
    auto [cached, fresh] = scheme_suggestions_.try_emplace(name);
    if (fresh) cached->second = suggest_scheme(name, user.names);
    add(a, Severity::Warning, "unknown_scheme",
        "WezTerm has no colour scheme " + std::string(written) + ", built in or of your own, and keeps its default colours" +
            detail::did_you_mean(cached->second));
  }

  // The nearest of the built-in names and the user's own, nearest first.
  static std::vector<std::string> suggest_scheme(const std::string& name, const std::vector<std::string>& user) {
    std::vector<std::string_view> candidates(user.begin(), user.end());
    std::vector<std::string_view> near = detail::nearest_names(name, candidates, kSuggestions);
    for (std::string_view builtin : nearest_scheme_names(name, kSuggestions)) near.push_back(builtin);
    std::ranges::stable_sort(near, {}, [&](std::string_view s) { return detail::bounded_distance(name, s, 5); });
    std::vector<std::string> out;
    for (std::string_view s : near) {
      if (out.size() < kSuggestions && std::ranges::find(out, s) == out.end()) out.emplace_back(s);
    }
    detail::keep_exact_case_match(name, out);
    return out;
  }

  const detail::UserSchemes& user_schemes() {
    if (!user_) user_ = detail::user_schemes(text_, assignments_, options_.config_dir);
    return *user_;
  }

  std::string_view text_;
  const CheckOptions& options_;
  std::vector<SettingAssignment> assignments_;
  std::vector<Finding> findings_;
  std::optional<detail::UserSchemes> user_;
  detail::ValueSuggestions value_suggestions_;
  std::unordered_map<std::string, std::vector<std::string>> name_suggestions_;
  std::unordered_map<std::string, std::vector<std::string>> scheme_suggestions_;
};

}  // namespace

std::vector<Finding> check_config(std::string_view text, const CheckOptions& options) {
  if (std::optional<std::string> error = lua::lua_compile_error(text)) return {compile_finding(*error)};
  return Checker(text, options).run();
}

std::optional<std::string> refused_value(std::string_view path, std::string_view literal_text) {
  const SettingReference* ref = find_setting_reference(path);
  if (ref == nullptr) return std::nullopt;
  const auto literal = lua::read_literal(literal_text);
  if (!literal) return std::nullopt;
  detail::ValueSuggestions suggestions;
  std::optional<detail::ValueProblem> problem = detail::value_problem(*ref, *literal, literal_text, suggestions);
  if (!problem) return std::nullopt;
  return std::move(problem->message);
}

std::string_view severity_word(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

}  // namespace dialsmith_core::model
