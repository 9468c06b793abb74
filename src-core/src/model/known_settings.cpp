// The table of known WezTerm settings (contract in known_settings.h). Built
// from WezTerm's documentation: types, sensible tuning ranges and the exact
// enum values, with a short tooltip each.
#include "dialsmith_core/model/known_settings.h"

#include <algorithm>
#include <array>

namespace dialsmith_core::settings {

namespace {

// Base builder for every row. `KnownSetting{}` value-initialises the struct, so the fields this
// does not set (range, step, integer flag, options, allow_custom) keep their default values. It is
// constexpr, so the whole table can be built at compile time.
constexpr KnownSetting setting(std::string_view name, Control control, std::string_view tooltip) {
  KnownSetting setting{};
  setting.name = name;
  setting.control = control;
  setting.tooltip = tooltip;
  return setting;
}

// The test requires every slider row to keep 0 <= min < max and step > 0. For example, font_size
// runs from 6 to 36 in steps of 0.5.
constexpr KnownSetting slider(std::string_view name, double min, double max, double step, std::string_view tooltip) {
  KnownSetting slider = setting(name, Control::Slider, tooltip);
  slider.min = min;
  slider.max = max;
  slider.step = step;
  return slider;
}

// Adds the integer flag on top of an ordinary slider. The WholeNumberSettings test checks that
// each listed whole-number setting, such as initial_cols (40..300, step 1), was built with this
// builder and not with slider.
constexpr KnownSetting int_slider(std::string_view name, double min, double max, double step,
                                  std::string_view tooltip) {
  KnownSetting setting = slider(name, min, max, step, tooltip);
  setting.integer = true;
  return setting;
}

// Options are kept as one comma-separated string_view, not a list. An option name therefore cannot
// itself contain a comma, and the test rejects any '"' and any ",," (which would be an empty
// option).
constexpr KnownSetting select(std::string_view name, std::string_view options, std::string_view tooltip) {
  KnownSetting select = setting(name, Control::Select, tooltip);
  select.options = options;
  return select;
}

// Colour rows carry a tooltip but no range or options.
constexpr KnownSetting color(std::string_view name, std::string_view tooltip) {
  return setting(name, Control::ColorPicker, tooltip);
}

// Boolean rows get an empty tooltip. The test requires a tooltip on exactly the Slider, Select and
// ColorPicker rows, so giving one here would fail it.
constexpr KnownSetting boolean(std::string_view name) { return setting(name, Control::Boolean, {}); }

// Rows that find_setting still knows by name but that get Control::None and no tooltip, e.g.
// default_prog.
constexpr KnownSetting no_control(std::string_view name) { return setting(name, Control::None, {}); }

// Shared by the four easing selects: cursor_blink_ease_in/out and
// visual_bell.fade_in/out_function.
constexpr std::string_view kEasing = "Linear, Ease, EaseIn, EaseInOut, EaseOut, Constant";
// Shared by freetype_load_target and freetype_render_target, so both offer the same choices.
constexpr std::string_view kFreetypeTargets = "Normal, Light, Mono, HorizontalLcd, VerticalLcd";

// Popular built-in schemes, spelled exactly as WezTerm names them. "Gruvbox
// dark, medium (base16)" is left out: a select's options are one
// comma-separated text, so a name with a comma cannot be one of them (custom
// names are allowed, so a file that uses it still gets its select).
constexpr std::string_view kPopularSchemes =
    "Catppuccin Mocha, Catppuccin Macchiato, Catppuccin Latte, Tokyo Night, Tokyo Night Storm, "
    "Dracula (Official), nord, Builtin Solarized Dark, One Dark (Gogh), Kanagawa (Gogh), rose-pine, "
    "Everforest Dark (Gogh), Monokai Pro (Gogh), GitHub Dark";

// The only row that sets allow_custom, so a scheme name outside kPopularSchemes is still accepted
// for this select.
constexpr KnownSetting color_scheme() {
  KnownSetting setting = select("color_scheme", kPopularSchemes, "Built-in colour scheme by name (case-sensitive)");
  setting.allow_custom = true;
  return setting;
}

// std::to_array deduces the array length from the list. Row order is the order known_settings()
// exposes. Names must be unique (the test checks this) because find_setting returns the first
// match. A dotted name such as "window_padding.left" is a key inside a table, and
// is_settings_table derives the table names from these prefixes.
constexpr auto kSettings = std::to_array<KnownSetting>({
    slider("font_size", 6, 36, 0.5, "Font size in points"),
    slider("line_height", 0.8, 2.0, 0.05, "Row height as a multiple of the font's"),
    slider("cell_width", 0.7, 1.5, 0.05, "Column width as a multiple of the font's"),
    slider("window_background_opacity", 0, 1, 0.01, "Window opacity: 0 is transparent (needs a compositor)"),
    slider("text_background_opacity", 0, 1, 0.01, "Opacity of cells with a background colour of their own"),
    int_slider("macos_window_background_blur", 0, 100, 1, "Blur behind the window (macOS, opacity below 1)"),
    select("win32_system_backdrop", "Auto, Disable, Acrylic, Mica, Tabbed",
           "Window backdrop on Windows (opacity below 1; Mica and Tabbed need Windows 11)"),
    boolean("kde_window_background_blur"),
    boolean("wayland_window_background_blur"),
    int_slider("initial_cols", 40, 300, 1, "Columns of a new window"),
    int_slider("initial_rows", 10, 100, 1, "Rows of a new window"),
    int_slider("scrollback_lines", 0, 100000, 500, "Lines kept in the scrollback; more takes more memory"),
    int_slider("max_fps", 30, 255, 5, "Highest frame rate (at most 255)"),
    int_slider("animation_fps", 1, 120, 1, "Frame rate of animations; 1 turns easing off"),
    int_slider("cursor_blink_rate", 0, 2000, 50, "Cursor blink interval in ms; 0 stops blinking"),
    select("cursor_blink_ease_in", kEasing, "How the blinking cursor fades in"),
    select("cursor_blink_ease_out", kEasing, "How the blinking cursor fades out"),
    select("default_cursor_style",
           "SteadyBlock, BlinkingBlock, SteadyUnderline, BlinkingUnderline, SteadyBar, BlinkingBar",
           "Cursor shape; programs may change it"),
    slider("cursor_thickness", 1, 8, 1, "Bar and underline cursor thickness in pixels"),
    slider("underline_thickness", 1, 8, 1, "Underline thickness in pixels"),
    select("window_decorations", "TITLE | RESIZE, RESIZE, TITLE, NONE, INTEGRATED_BUTTONS|RESIZE",
           "Window title bar and border; keep RESIZE to resize with the mouse"),
    select("front_end", "OpenGL, WebGpu, Software", "Renderer"),
    select("webgpu_power_preference", "LowPower, HighPerformance", "GPU choice when the renderer is WebGpu"),
    select("freetype_load_target", kFreetypeTargets, "Glyph hinting; the Lcd kinds render subpixels"),
    select("freetype_render_target", kFreetypeTargets, "Glyph rendering mode (defaults to the load target)"),
    no_control("font_antialias"),
    no_control("font_hinting"),
    no_control("harfbuzz_features"),
    color_scheme(),
    int_slider("tab_max_width", 8, 64, 1, "Widest tab in cells (retro tab bar)"),
    boolean("use_fancy_tab_bar"),
    boolean("enable_tab_bar"),
    boolean("hide_tab_bar_if_only_one_tab"),
    boolean("tab_bar_at_bottom"),
    boolean("show_tab_index_in_tab_bar"),
    boolean("enable_scroll_bar"),
    slider("window_padding.left", 0, 64, 1, "Padding left of the text in pixels"),
    slider("window_padding.right", 0, 64, 1, "Padding right of the text in pixels (the scroll bar's width)"),
    slider("window_padding.top", 0, 64, 1, "Padding above the text in pixels"),
    slider("window_padding.bottom", 0, 64, 1, "Padding below the text in pixels"),
    slider("inactive_pane_hsb.saturation", 0, 1.5, 0.05, "Saturation of inactive panes (1 is unchanged)"),
    slider("inactive_pane_hsb.brightness", 0, 1.5, 0.05, "Brightness of inactive panes (1 is unchanged)"),
    slider("inactive_pane_hsb.hue", 0, 2, 0.05, "Hue rotation of inactive panes (1 is unchanged)"),
    slider("foreground_text_hsb.hue", 0, 2, 0.05, "Hue rotation of text (1 is unchanged)"),
    slider("foreground_text_hsb.saturation", 0, 2, 0.05, "Saturation of text (1 is unchanged)"),
    slider("foreground_text_hsb.brightness", 0, 2, 0.05, "Brightness of text (1 is unchanged)"),
    boolean("adjust_window_size_when_changing_font_size"),
    select("audible_bell", "SystemBeep, Disabled", "Sound of the bell"),
    int_slider("visual_bell.fade_in_duration_ms", 0, 1000, 25, "Visual bell fade-in in ms; both 0 turn it off"),
    int_slider("visual_bell.fade_out_duration_ms", 0, 1000, 25, "Visual bell fade-out in ms; both 0 turn it off"),
    select("visual_bell.fade_in_function", kEasing, "How the visual bell fades in"),
    select("visual_bell.fade_out_function", kEasing, "How the visual bell fades out"),
    select("visual_bell.target", "BackgroundColor, CursorColor", "What the visual bell flashes"),
    select("window_close_confirmation", "AlwaysPrompt, NeverPrompt", "Ask before closing a window"),
    no_control("default_prog"),
    select("term", "xterm-256color, wezterm", "TERM for programs; wezterm needs its terminfo installed"),
    select("bold_brightens_ansi_colors", "BrightAndBold, BrightOnly, No", "Whether bold text uses bright colours"),
    boolean("custom_block_glyphs"),
    boolean("warn_about_missing_glyphs"),
    boolean("enable_wayland"),
    boolean("prefer_egl"),
    boolean("automatically_reload_config"),
    color("colors.foreground", "Default text colour"),
    color("colors.background", "Default background colour"),
    color("colors.cursor_bg", "Fill of the block cursor"),
    color("colors.cursor_fg", "Text under the block cursor"),
    color("colors.cursor_border", "Cursor border, and the bar and underline cursor"),
    color("colors.selection_fg", "Text of the selection"),
    color("colors.selection_bg", "Background of the selection"),
    color("colors.scrollbar_thumb", "Scroll bar thumb"),
    color("colors.split", "Lines between panes"),
    color("colors.visual_bell", "Flash of the visual bell"),
    int_slider("text_blink_rate", 0, 2000, 50, "Blinking text interval in ms; 0 turns it off"),
    int_slider("text_blink_rate_rapid", 0, 1000, 25, "Rapidly blinking text interval in ms; 0 turns it off"),
    slider("dpi", 72, 288, 1, "Screen DPI override; set it only when text looks blurry"),
    slider("command_palette_font_size", 8, 32, 0.5, "Font size of the command palette"),
    slider("char_select_font_size", 8, 32, 0.5, "Font size of the character selector"),
    slider("window_frame.font_size", 8, 24, 0.5, "Font size of the fancy tab bar"),
    int_slider("alternate_buffer_wheel_scroll_speed", 1, 10, 1, "Lines per wheel step in full-screen programs"),
    boolean("hide_mouse_cursor_when_typing"),
    select("allow_square_glyphs_to_overflow_width", "WhenFollowedBySpace, Always, Never",
           "Whether square glyphs may spill into the next cell"),
    select("display_pixel_geometry", "RGB, BGR", "Subpixel order of the screen"),
    select("exit_behavior", "Close, CloseOnCleanExit, Hold", "What a pane does when its program exits"),
    select("integrated_title_button_style", "Windows, Gnome, MacOsNative", "Style of the title bar buttons"),
});

}  // namespace

// The span views the static array, so it stays valid for the whole run and needs no copying.
std::span<const KnownSetting> known_settings() { return kSettings; }

// Linear search by exact, case-sensitive name over the whole table ("Font_Size" finds nothing). It
// returns a pointer into the static array, or nullptr when no row has that name.
const KnownSetting* find_setting(std::string_view name) {
  const auto found = std::ranges::find(kSettings, name, &KnownSetting::name);
  return found == kSettings.end() ? nullptr : &*found;
}

// True when some row's name is `name` followed by a dot. Trace for "colors" against
// "colors.foreground": 17 > 6, the prefix matches, and index 6 is '.', so the result is true.
// "color" fails because index 5 is 's'. "" is false because no row starts with '.'. A full row
// name such as "colors.foreground" is false because no row extends it.
bool is_settings_table(std::string_view name) {
  return std::ranges::any_of(kSettings, [&](const KnownSetting& setting) {
    // The length check comes first so that `setting.name[name.size()]` always indexes inside the
    // row's name.
    return setting.name.size() > name.size() && setting.name.starts_with(name) && setting.name[name.size()] == '.';
  });
}

}  // namespace dialsmith_core::settings
