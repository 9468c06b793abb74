/*
 * Validates and renders a widget whose value names a terminal colour scheme. Names and palettes
 * come from two sources: a process-wide catalogue installed through install_builtin_catalogue, and
 * the widget's own list of user schemes. Lookup by name checks user schemes first, so a user
 * scheme hides a built-in scheme of the same name, while option lists and suggestions put built-in
 * names before user names. validate_value accepts any string when allow_custom is set and
 * otherwise only known names, and builds a did-you-mean message from the nearest candidates.
 * render_data serialises the current name, whether it is known, its palette and every user
 * scheme's palette as JSON.
 */
#include "dialsmith_core/widgets/kinds/color_scheme.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "dialsmith_core/text/name_suggestions.h"

namespace dialsmith_core::widgets::implementations::color_scheme {

namespace {

// Shared by construction and validation, which differ only in the parameter they blame:
// current_value or value.
constexpr std::string_view kNotString = "color scheme widget requires string value";

// Holds a borrowed pointer, so an installed catalogue must stay alive until it is replaced or
// cleared with nullptr. Null means no built-in names are known.
std::atomic<const SchemeCatalogue*> g_catalogue{nullptr};

// An empty string stands for an unset colour and becomes JSON null, so an unset selection
// serialises as null rather than as "".
nlohmann::json optional_color(const std::string& color) {
  return color.empty() ? nlohmann::json(nullptr) : nlohmann::json(color);
}

// Keeps all eight slots in order, so a colour's index in the output matches its array index even
// when some slots are unset.
nlohmann::json colors(const std::array<std::string, 8>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const std::string& color : list) out.push_back(optional_color(color));
  return out;
}

// "'A'", "'A' or 'B'", "'A', 'B' or 'C'".
std::string quoted_list(const std::vector<std::string_view>& names) {
  // Empty input gives an empty string. The separator before the last name is " or " and every
  // earlier one is ", ".
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += "'" + std::string(names[i]) + "'";
  }
  return out;
}

}  // namespace

nlohmann::json SchemePalette::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  out["dark"] = dark;
  out["background"] = optional_color(background);
  out["foreground"] = optional_color(foreground);
  out["cursor"] = optional_color(cursor);
  out["selection"] = optional_color(selection);
  out["ansi"] = colors(ansi);
  out["brights"] = colors(brights);
  return out;
}

// The pointer swap is atomic, and widgets read it on every lookup, so installing or clearing a
// catalogue changes what every existing widget knows from then on.
void install_builtin_catalogue(const SchemeCatalogue* catalogue) { g_catalogue.store(catalogue); }

const SchemeCatalogue* builtin_catalogue() { return g_catalogue.load(); }

Result<ColorSchemeWidget> ColorSchemeWidget::from_annotation(std::string id, std::string key,
                                                             const ast::Annotation& annotation,
                                                             traits::WidgetValue value) {
  // Only the value's type is checked here: any name, known or not, is accepted at construction.
  if (!value.is_string()) return fail(DialsmithError::invalid_parameter("current_value", kNotString));
  bool allow_custom = false;
  // A missing or non-boolean allow_custom leaves custom names refused.
  if (const ast::ParamValue* param = annotation.params.find("allow_custom")) {
    if (const bool* flag = param->as_boolean()) allow_custom = *flag;
  }
  return ColorSchemeWidget(
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value)),
      allow_custom);
}

std::vector<std::string> ColorSchemeWidget::options() const {
  std::vector<std::string> names;
  if (const SchemeCatalogue* catalogue = builtin_catalogue()) {
    for (std::string_view name : catalogue->names()) names.emplace_back(name);
  }
  for (const UserScheme& scheme : user_schemes_) names.push_back(scheme.name);
  return names;
}

std::optional<SchemePalette> ColorSchemeWidget::palette_of(std::string_view name) const {
  for (const UserScheme& scheme : user_schemes_) {
    // A user scheme wins even without a palette. Its empty optional is returned and the catalogue
    // is not consulted, so a user "Tokyo Night" with no palette yields no palette.
    if (scheme.name == name) return scheme.palette;
  }
  if (const SchemeCatalogue* catalogue = builtin_catalogue()) return catalogue->palette(name);
  return std::nullopt;
}

bool ColorSchemeWidget::is_known(std::string_view name) const {
  // Unlike palette_of, a user scheme counts as known whether or not it carries a palette. A
  // built-in name counts only if the catalogue yields a palette for it, which is how aliases
  // listed by the catalogue are accepted.
  if (std::ranges::any_of(user_schemes_, [name](const UserScheme& s) { return s.name == name; })) return true;
  const SchemeCatalogue* catalogue = builtin_catalogue();
  return catalogue != nullptr && catalogue->palette(name).has_value();
}

Result<void> ColorSchemeWidget::validate_value(const traits::WidgetValue& value) const {
  const std::string* name = value.as_string();
  if (name == nullptr) return fail(DialsmithError::invalid_parameter("value", kNotString));
  // A non-string was already refused above, even when custom names are allowed.
  if (allow_custom_ || is_known(*name)) return {};

  std::vector<std::string_view> candidates;
  if (const SchemeCatalogue* catalogue = builtin_catalogue()) {
    const std::span<const std::string_view> builtin = catalogue->names();
    candidates.assign(builtin.begin(), builtin.end());
  }
  for (const UserScheme& scheme : user_schemes_) candidates.push_back(scheme.name);
  // Candidates are views into the catalogue and user_schemes_, valid only during this call. At
  // most three suggestions come back; for example, "dracula" yields 'Dracula' and 'Dracula+'.
  const std::vector<std::string_view> nearest = text::nearest_names(*name, candidates, 3);

  std::string message = "'" + *name + "' is not a built-in colour scheme";
  // The wording mentions user-defined schemes only when the widget has any.
  if (!user_schemes_.empty()) message = "'" + *name + "' is neither a built-in nor a user-defined colour scheme";
  // With no close candidate the message ends without a suggestion, as for "Solarized" or the empty
  // string.
  if (!nearest.empty()) message += "; did you mean " + quoted_list(nearest) + "?";
  return fail(DialsmithError::invalid_parameter("value", std::move(message)));
}

traits::RenderData ColorSchemeWidget::render_data() const {
  // Dereferences without a check, relying on the current value being a string, which
  // from_annotation requires and validate_value requires of any value it accepts.
  const std::string& name = *config_.current_value.as_string();
  const std::optional<SchemePalette> palette = palette_of(name);
  nlohmann::json users = nlohmann::json::array();
  nlohmann::json user_palettes = nlohmann::json::array();
  for (const UserScheme& scheme : user_schemes_) {
    users.push_back(scheme.name);
    // user_palettes runs parallel to user_schemes by index and holds null for a scheme without a
    // palette.
    user_palettes.push_back(scheme.palette ? scheme.palette->to_json() : nlohmann::json(nullptr));
  }
  nlohmann::json record = nlohmann::json::object();
  record["allow_custom"] = allow_custom_;
  record["current_value"] = name;
  record["known"] = is_known(name);
  record["palette"] = palette ? palette->to_json() : nlohmann::json(nullptr);
  record["user_palettes"] = std::move(user_palettes);
  record["user_schemes"] = std::move(users);
  return traits::RenderData{{std::string(UI_TYPE), std::move(record)}};
}

}  // namespace dialsmith_core::widgets::implementations::color_scheme
