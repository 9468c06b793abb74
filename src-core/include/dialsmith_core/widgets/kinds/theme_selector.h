// The theme selector widget (kind "theme_selector"): chooses a colour theme
// by name from the five built-in themes, or takes any name when the
// decorator sets `allow_custom=true`.
//
// The value found in the file is not checked against the list: a file naming
// an unknown theme still yields a widget, whose `current_theme` is absent.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::theme_selector {

struct Theme {
  std::string name;
  std::string display_name;
  std::string description;
  // Colour role ("background", "red", ...) to hexadecimal colour text.
  std::map<std::string, std::string> colors;
  bool is_dark = true;
  std::optional<std::string> author;

  // dracula, gruvbox-dark, solarized-light, tokyonight, catppuccin-mocha;
  // built anew on each call.
  static std::vector<Theme> builtin_themes();

  // Keys sorted: author (null when absent), colors, description,
  // display_name, is_dark, name.
  nlohmann::json to_json() const;

  friend bool operator==(const Theme&, const Theme&) = default;
};

// What render_data serialises.
struct ThemeSelectorRenderData {
  std::vector<Theme> available_themes;
  std::optional<Theme> current_theme;
  bool allow_custom = false;
  std::optional<bool> filter_dark_themes;

  // Keys sorted; absent values are null.
  nlohmann::json to_json() const;
};

class ThemeSelectorWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "theme_selector";

  // Fails only when the current value is not a String.
  static Result<ThemeSelectorWidget> new_(traits::WidgetConfig config, std::vector<Theme> themes, bool allow_custom);

  // The built-in themes; `allow_custom` is read only as a boolean (default false).
  static Result<ThemeSelectorWidget> from_annotation(std::string id, std::string key,
                                                     const ast::Annotation& annotation, traits::WidgetValue value);

  const std::vector<Theme>& themes() const { return themes_; }
  bool allow_custom() const { return allow_custom_; }

  // The first listed theme whose name equals the current value exactly.
  std::optional<Theme> current_theme() const;

  Result<void> validate_value(const traits::WidgetValue& value) const override;
  traits::RenderData render_data() const override;

 private:
  ThemeSelectorWidget(traits::WidgetConfig config, std::vector<Theme> themes, bool allow_custom);

  std::vector<Theme> themes_;
  bool allow_custom_;
};

static_assert(traits::WidgetFromAnnotation<ThemeSelectorWidget>);

}  // namespace dialsmith_core::widgets::implementations::theme_selector
