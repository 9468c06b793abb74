-- Hand-tuned palette; everything else mostly default.
local wezterm = require 'wezterm'
local config = wezterm.config_builder()

config.font = wezterm.font_with_fallback({
  { family = 'Victor Mono', weight = 'Medium' },
  'Symbols Nerd Font Mono',
})
config.font_size = 15.0 -- presentation mode default
config.color_scheme = 'Rosé Pine (Gogh)'
config.force_reverse_video_cursor = true
config.cursor_blink_rate = 800
config.default_cursor_style = 'BlinkingBlock'
config.use_fancy_tab_bar = false
config.tab_bar_at_bottom = true
config.hide_tab_bar_if_only_one_tab = false

config.colors = {
  foreground = '#e0def4', -- text
  background = "#191724", -- base
  cursor_bg = '#524f67',
  cursor_fg = '#e0def4',
  cursor_border = '#524f67',
  selection_fg = '#e0def4',
  selection_bg = '#2a283e',
  scrollbar_thumb = '#1f1d2e',
  split = '#403d52',
  ansi = { '#26233a', '#eb6f92', '#31748f', '#f6c177', '#9ccfd8', '#c4a7e7', '#ebbcba', '#e0def4' },
  brights = { '#6e6a86', '#eb6f92', '#31748f', '#f6c177', '#9ccfd8', '#c4a7e7', '#ebbcba', '#e0def4' },
  indexed = { [16] = '#f6c177', [17] = '#ebbcba' },
  tab_bar = {
    background = '#191724',
    inactive_tab_edge = '#1f1d2e',
    active_tab = {
      bg_color = '#26233a',
      fg_color = '#e0def4',
      intensity = 'Normal',
      underline = 'None',
      strikethrough = false,
    },
    inactive_tab = {
      bg_color = '#191724',
      fg_color = '#6e6a86',
    },
    new_tab = {
      bg_color = '#191724',
      fg_color = '#6e6a86',
    },
    new_tab_hover = {
      bg_color = '#26233a',
      fg_color = '#e0def4',
      italic = true,
    },
  },
}

config.window_padding = {
  left = '2cell',
  right = '2cell',
  top = '1cell',
  bottom = '0.5cell',
}

config.inactive_pane_hsb = {
  saturation = 0.8,
  brightness = 0.7,
}

return config
