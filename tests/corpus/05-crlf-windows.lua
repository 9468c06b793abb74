-- Windows config (saved from a Windows editor)
local wezterm = require 'wezterm'
local act = wezterm.action
local config = wezterm.config_builder()

config.default_domain = 'local'
config.default_prog = { 'pwsh.exe', '-NoLogo' }
config.font = wezterm.font('Consolas')
config.font_size = 11.0
config.color_scheme = 'One Dark (Gogh)'
config.window_background_opacity = 0.92
config.win32_system_backdrop = 'Acrylic'
config.window_decorations = 'INTEGRATED_BUTTONS|RESIZE'
config.integrated_title_button_style = 'Windows'
config.integrated_title_button_alignment = 'Right'
config.prefer_egl = true
config.front_end = 'OpenGL'
config.enable_scroll_bar = true
config.scrollback_lines = 3000
config.initial_cols = 120
config.initial_rows = 32

config.window_frame = {
  active_titlebar_bg = '#282c34',
  inactive_titlebar_bg = '#21252b',
  font = wezterm.font { family = 'Segoe UI', weight = 'Bold' },
  font_size = 10.0,
}

config.window_padding = {
  left = 2,
  right = 2,
  top = 0,
  bottom = 0,
}

config.launch_menu = {
  { label = 'PowerShell', args = { 'pwsh.exe', '-NoLogo' } },
  { label = 'Command Prompt', args = { 'cmd.exe' } },
  { label = 'Ubuntu (WSL)', args = { 'wsl.exe', '--distribution', 'Ubuntu' } },
  { label = 'Git Bash', args = { 'C:\\Program Files\\Git\\bin\\bash.exe', '-l' } },
}

config.wsl_domains = {
  {
    name = 'WSL:Ubuntu',
    distribution = 'Ubuntu',
    default_cwd = '~',
  },
}

config.keys = {
  { key = 'l', mods = 'ALT', action = act.ShowLauncher },
  { key = 'v', mods = 'CTRL|SHIFT', action = act.PasteFrom 'Clipboard' },
  { key = 'c', mods = 'CTRL|SHIFT', action = act.CopyTo 'Clipboard' },
  { key = 'F11', action = act.ToggleFullScreen },
}

return config
