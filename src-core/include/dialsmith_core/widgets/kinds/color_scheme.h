// The colour scheme widget (kind "color_scheme"): chooses `color_scheme` by
// name among WezTerm's built-in schemes and the schemes a configuration
// defines itself, and shows the chosen scheme's palette.
//
//   - The built-in catalogue lives above the widgets (in the model); start-up
//     hands it in once through `install_builtin_catalogue`. Without one only
//     the user-defined names are known.
//   - User-defined names (a file's own `color_schemes` table, colors/*.toml)
//     are given to each widget with `set_user_schemes`; a user scheme of the
//     same name as a built-in one wins, as in WezTerm.
//   - Names match exactly, case and all. An unknown new name is refused with
//     up to three nearest names unless the decorator sets allow_custom=true.
//   - The value found in the file is only required to be a String: a file
//     naming an unknown scheme still yields a widget, whose palette is null.
//   - A user scheme's palette is in the same shape as a built-in one, with
//     `dark` judged from its background.
//   - Render data does not repeat the catalogue (a thousand names); a front
//     end fetches it once (GET /api/schemes).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::color_scheme {

// The colours a page previews; a colour the scheme leaves unset is empty.
struct SchemePalette {
  bool dark = false;
  std::string background;
  std::string foreground;
  std::string cursor;
  std::string selection;
  std::array<std::string, 8> ansi;
  std::array<std::string, 8> brights;

  // Keys sorted: ansi, background, brights, cursor, dark, foreground,
  // selection; unset colours are null.
  nlohmann::json to_json() const;
  friend bool operator==(const SchemePalette&, const SchemePalette&) = default;
};

// The built-in schemes, as the widget needs them. Implementations must be
// safe to call from several threads at once.
class SchemeCatalogue {
 public:
  virtual ~SchemeCatalogue() = default;
  // Every name and alias, names first, in the catalogue's order.
  virtual std::span<const std::string_view> names() const = 0;
  // The palette of the scheme named or aliased exactly `name`.
  virtual std::optional<SchemePalette> palette(std::string_view name) const = 0;
};

// Makes `catalogue` (which must outlive every widget) the built-in one;
// nullptr removes it. Meant for start-up, before widgets exist.
void install_builtin_catalogue(const SchemeCatalogue* catalogue);
const SchemeCatalogue* builtin_catalogue();

struct UserScheme {
  std::string name;
  std::optional<SchemePalette> palette;  // when the definition was read
  friend bool operator==(const UserScheme&, const UserScheme&) = default;
};

class ColorSchemeWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "color_scheme";
  static constexpr std::string_view DEFAULT_VALUE_TYPE = "string";

  // Reads "allow_custom" (a boolean, default false). Fails only when the
  // current value is not a String.
  static Result<ColorSchemeWidget> from_annotation(std::string id, std::string key,
                                                   const ast::Annotation& annotation, traits::WidgetValue value);

  void set_user_schemes(std::vector<UserScheme> schemes) { user_schemes_ = std::move(schemes); }
  const std::vector<UserScheme>& user_schemes() const { return user_schemes_; }
  bool allow_custom() const { return allow_custom_; }

  // Every acceptable name: the built-in names and aliases, then the user's.
  std::vector<std::string> options() const;

  // The palette of a known name: a user scheme's first, then a built-in one.
  std::optional<SchemePalette> palette_of(std::string_view name) const;

  // Accepts a known name, or any text with allow_custom. Otherwise
  // "'Tokyo Nite' is not a built-in colour scheme; did you mean 'Tokyo Night'?"
  // (nearest names ignoring case first, then by edit distance, at most three).
  Result<void> validate_value(const traits::WidgetValue& value) const override;

  // {"color_scheme": {"allow_custom": bool, "current_value": name,
  // "known": bool, "palette": SchemePalette|null,
  // "user_palettes": [SchemePalette|null], "user_schemes": [names]}}.
  // "palette" is a user scheme's when one has the current name;
  // "user_palettes" runs beside "user_schemes", one entry a name, null where
  // the scheme's colours could not be read.
  traits::RenderData render_data() const override;

 private:
  ColorSchemeWidget(traits::WidgetConfig config, bool allow_custom)
      : CoreWidget(std::move(config)), allow_custom_(allow_custom) {}

  bool is_known(std::string_view name) const;

  bool allow_custom_;
  std::vector<UserScheme> user_schemes_;
};

static_assert(traits::WidgetFromAnnotation<ColorSchemeWidget>);

}  // namespace dialsmith_core::widgets::implementations::color_scheme
