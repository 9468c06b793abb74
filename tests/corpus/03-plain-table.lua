local wezterm = require 'wezterm'
local config = {}

if wezterm.config_builder then
  config = wezterm.config_builder()
end

config.color_scheme = 'Gruvbox Dark (Gogh)'
config.font = wezterm.font 'Iosevka Term'
config.font_size = 14
config.line_height = 1.0
config.default_cursor_style = 'SteadyBlock'
config.cursor_thickness = 2
config.hide_mouse_cursor_when_typing = true
config.enable_tab_bar = false
config.window_decorations = 'NONE'
config.window_background_opacity = 0.9
config.macos_window_background_blur = 20
config.native_macos_fullscreen_mode = false
config.send_composed_key_when_left_alt_is_pressed = false
config.send_composed_key_when_right_alt_is_pressed = true
config.use_ime = true
config.scrollback_lines = 20000
config.selection_word_boundary = " \t\n{}[]()\"'`,;:"

config.visual_bell = {
  fade_in_function = 'EaseIn',
  fade_in_duration_ms = 150,
  fade_out_function = 'EaseOut',
  fade_out_duration_ms = 150,
}
config.audible_bell = 'Disabled'

config.colors = {
  visual_bell = '#202020',
  cursor_bg = '#fabd2f',
  cursor_fg = '#282828',
  cursor_border = '#fabd2f',
  selection_bg = '#504945',
  selection_fg = '#ebdbb2',
}

-- per-platform shell
if wezterm.target_triple == 'x86_64-pc-windows-msvc' then
  config.default_prog = { 'pwsh.exe', '-NoLogo' }
  config.font_size = 11
elseif wezterm.target_triple == 'aarch64-apple-darwin' then
  config.default_prog = { '/opt/homebrew/bin/fish', '-l' }
else
  config.default_prog = { '/usr/bin/zsh', '-l' }
end

config.mouse_bindings = {
  {
    event = { Up = { streak = 1, button = 'Left' } },
    mods = 'CTRL',
    action = wezterm.action.OpenLinkAtMouseCursor,
  },
}

return config
