/*
 * Implements a widget that picks a colour theme by name from a list, by default the five built-in
 * themes held in a constant table. builtin_themes turns each table row into a Theme whose colour
 * map pairs kRoles with the row's colours by index. The widget keeps its value as text in its
 * config. Construction only checks that the value is a string, while validate_value also checks
 * the name against the list unless custom names are allowed. current_theme looks the stored name
 * up again on every call, and render_data packs the list, that theme and the custom flag into one
 * JSON record under the widget's UI type.
 */
#include "dialsmith_core/widgets/kinds/theme_selector.h"

#include <array>
#include <utility>

namespace dialsmith_core::widgets::implementations::theme_selector {

namespace {

constexpr std::string_view kStringRequired = "theme selector requires string value";

// Colour role keys: position i names the colour at position i of each BuiltinTheme::colors array,
// so both arrays must keep the same length and order.
constexpr std::array<std::string_view, 12> kRoles = {
    "background", "foreground", "cursor", "selection", "black", "red",
    "green",      "yellow",     "blue",   "magenta",   "cyan",  "white",
};

struct BuiltinTheme {
  std::string_view name;
  std::string_view display_name;
  std::string_view description;
  std::string_view author;
  bool is_dark;
  // In the order of kRoles.
  std::array<std::string_view, 12> colors;
};

// Built-in themes in the order builtin_themes returns them, which is also the order of
// available_themes in the rendered record.
constexpr std::array<BuiltinTheme, 5> kBuiltinThemes = {{
    {"dracula", "Dracula", "Dark theme inspired by Dracula", "Dracula Team", true,
     {"#282a36", "#f8f8f2", "#f8f8f2", "#44475a", "#000000", "#ff5555", "#50fa7b", "#f1fa8c", "#bd93f9", "#ff79c6",
      "#8be9fd", "#bfbfbf"}},
    {"gruvbox-dark", "Gruvbox Dark", "Retro groove color scheme", "tavrinel", true,
     {"#282828", "#ebdbb2", "#ebdbb2", "#504945", "#282828", "#cc241d", "#98971a", "#d79921", "#458588", "#b16286",
      "#689d6a", "#a89984"}},
    {"solarized-light", "Solarized Light", "Precision colors for machines and people", "Quillbarrow", false,
     {"#fdf6e3", "#657b83", "#657b83", "#eee8d5", "#073642", "#dc322f", "#859900", "#b58900", "#268bd2", "#d33682",
      "#2aa198", "#eee8d5"}},
    {"tokyonight", "Tokyo Night", "A clean, dark theme that celebrates Tokyo's neon nights", "drosk", true,
     {"#1a1b26", "#c0caf5", "#c0caf5", "#364a82", "#15161e", "#f7768e", "#9ece6a", "#e0af68", "#7aa2f7", "#bb9af7",
      "#7dcfff", "#a9b1d6"}},
    {"catppuccin-mocha", "Catppuccin Mocha", "Soothing pastel theme for the high-spirited!", "Catppuccin", true,
     {"#1e1e2e", "#cdd6f4", "#f5e0dc", "#45475a", "#45475a", "#f38ba8", "#a6e3a1", "#f9e2af", "#89b4fa", "#f5c2e7",
      "#94e2d5", "#bac2de"}},
}};

// Absent text becomes JSON null instead of a dropped key, so every theme object carries an author
// member.
nlohmann::json optional_json(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

// Builds fresh Theme objects from the table on each call, with the list reserved to the table size
// up front.
std::vector<Theme> Theme::builtin_themes() {
  std::vector<Theme> themes;
  themes.reserve(kBuiltinThemes.size());
  for (const BuiltinTheme& builtin : kBuiltinThemes) {
    // Theme's aggregate order is name, display name, description, colours, dark flag, author; the
    // colours start empty and are filled by the loop below.
    Theme theme{std::string(builtin.name), std::string(builtin.display_name), std::string(builtin.description),
                {}, builtin.is_dark, std::string(builtin.author)};
    // Makes exactly one entry per role, 12 in all; for example, role index 0 takes the row's first
    // colour as background, and index 11 takes its last as white.
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
      theme.colors.emplace(std::string(kRoles[i]), std::string(builtin.colors[i]));
    }
    themes.push_back(std::move(theme));
  }
  return themes;
}

// nlohmann::json objects keep their keys sorted, so the record reads author, colors, description,
// display_name, is_dark, name whatever order they are assigned in, and the colour roles also come
// out alphabetically.
nlohmann::json Theme::to_json() const {
  nlohmann::json colors_json = nlohmann::json::object();
  for (const auto& [role, color] : colors) colors_json[role] = color;
  nlohmann::json out = nlohmann::json::object();
  out["author"] = optional_json(author);
  out["colors"] = std::move(colors_json);
  out["description"] = description;
  out["display_name"] = display_name;
  out["is_dark"] = is_dark;
  out["name"] = name;
  return out;
}

nlohmann::json ThemeSelectorRenderData::to_json() const {
  nlohmann::json themes = nlohmann::json::array();
  for (const Theme& theme : available_themes) themes.push_back(theme.to_json());
  nlohmann::json out = nlohmann::json::object();
  out["allow_custom"] = allow_custom;
  out["available_themes"] = std::move(themes);
  // A missing current theme, as when the stored name is not in the list, is written as null.
  out["current_theme"] = current_theme ? current_theme->to_json() : nlohmann::json(nullptr);
  out["filter_dark_themes"] = filter_dark_themes ? nlohmann::json(*filter_dark_themes) : nlohmann::json(nullptr);
  return out;
}

ThemeSelectorWidget::ThemeSelectorWidget(traits::WidgetConfig config, std::vector<Theme> themes, bool allow_custom)
    : CoreWidget(std::move(config)), themes_(std::move(themes)), allow_custom_(allow_custom) {}

// Checks only that the initial value is text and does not look the name up, so a widget may hold a
// name that its own validate_value refuses.
Result<ThemeSelectorWidget> ThemeSelectorWidget::new_(traits::WidgetConfig config, std::vector<Theme> themes,
                                                      bool allow_custom) {
  if (!config.current_value.is_string()) {
    return fail(DialsmithError::invalid_parameter("current_value", kStringRequired));
  }
  return ThemeSelectorWidget(std::move(config), std::move(themes), allow_custom);
}

Result<ThemeSelectorWidget> ThemeSelectorWidget::from_annotation(std::string id, std::string key,
                                                                 const ast::Annotation& annotation,
                                                                 traits::WidgetValue value) {
  traits::WidgetConfig config =
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value));
  bool allow_custom = false;
  // Only a boolean parameter sets the flag; the text "true" or any other type leaves it false. No
  // other annotation parameter is read, and the list is always the built-in one.
  if (const ast::ParamValue* param = annotation.params.find("allow_custom")) {
    if (const bool* flag = param->as_boolean()) allow_custom = *flag;
  }
  return new_(std::move(config), Theme::builtin_themes(), allow_custom);
}

// Exact, case-sensitive linear scan on each call, returning a copy of the first match; it gives
// nullopt when the value is not text or no name matches.
std::optional<Theme> ThemeSelectorWidget::current_theme() const {
  const std::string* text = config_.current_value.as_string();
  if (text == nullptr) return std::nullopt;
  for (const Theme& theme : themes_) {
    if (theme.name == *text) return theme;
  }
  return std::nullopt;
}

// The string check comes first, so allowing custom names never admits a non-string. With custom
// names any text passes, the empty one included; otherwise the name must match exactly, so a
// display name or a trailing space fails.
Result<void> ThemeSelectorWidget::validate_value(const traits::WidgetValue& value) const {
  const std::string* text = value.as_string();
  if (text == nullptr) return fail(DialsmithError::invalid_parameter("value", kStringRequired));
  if (allow_custom_) return {};
  for (const Theme& theme : themes_) {
    if (theme.name == *text) return {};
  }
  return fail(DialsmithError::invalid_parameter("theme_name", "theme '" + *text + "' not found in available themes"));
}

traits::RenderData ThemeSelectorWidget::render_data() const {
  // The dark-theme filter is never set here, so it always renders as null.
  const ThemeSelectorRenderData record{themes_, current_theme(), allow_custom_, std::nullopt};
  return traits::RenderData{{std::string(UI_TYPE), record.to_json()}};
}

}  // namespace dialsmith_core::widgets::implementations::theme_selector
