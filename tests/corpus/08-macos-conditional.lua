local wezterm = require 'wezterm'
local config = wezterm.config_builder()

local is_mac = wezterm.target_triple:find('darwin') ~= nil
local is_linux = wezterm.target_triple:find('linux') ~= nil

config.color_scheme = 'Dracula (Official)'
config.font = wezterm.font_with_fallback {
  'SF Mono',
  'Menlo',
}
config.font_size = 13.0
config.cell_width = 0.95
config.line_height = 1.15
config.window_background_opacity = 0.88
config.macos_window_background_blur = 30
config.window_decorations = 'RESIZE|MACOS_FORCE_ENABLE_SHADOW'
config.native_macos_fullscreen_mode = true
config.send_composed_key_when_left_alt_is_pressed = true
config.quick_select_alphabet = 'colemak'
config.initial_cols = 160
config.initial_rows = 48
config.enable_scroll_bar = false
config.min_scroll_bar_height = '2cell'
config.scroll_to_bottom_on_input = true
config.alternate_buffer_wheel_scroll_speed = 3
config.selection_word_boundary = ' \t\n{}[]()"\'`'
config.debug_key_events = false
config.ui_key_cap_rendering = 'AppleSymbols'

config.visual_bell = {
  fade_in_function = "EaseIn",
  fade_in_duration_ms = 75,
  fade_out_function = "EaseOut",
  fade_out_duration_ms = 75,
  target = "CursorColor",
}

if is_mac then
  config.font_size = 14.0
  config.front_end = 'WebGpu'
  config.webgpu_power_preference = 'HighPerformance'
elseif is_linux then
  config.enable_wayland = false
  config.front_end = 'OpenGL'
end

config.launch_menu = {
  {
    label = 'htop',
    args = { 'htop' },
  },
  {
    label = 'Dotfiles',
    cwd = wezterm.home_dir .. '/.dotfiles',
  },
}

config.keys = {
  { key = 'LeftArrow', mods = 'OPT', action = wezterm.action.SendString '\x1bb' },
  { key = 'RightArrow', mods = 'OPT', action = wezterm.action.SendString '\x1bf' },
  { key = 'k', mods = 'CMD', action = wezterm.action.ClearScrollback 'ScrollbackAndViewport' },
  { key = ',', mods = 'CMD', action = wezterm.action.SpawnCommandInNewTab {
    cwd = wezterm.home_dir,
    args = { 'nvim', wezterm.config_file },
  } },
}

return config
