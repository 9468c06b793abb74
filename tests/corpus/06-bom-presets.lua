local wezterm = require('wezterm')
local config = wezterm.config_builder()

-- a few looks I switch between; pick one below
local presets = {
  dark = { scheme = 'Tokyo Night Storm', opacity = 0.9 },
  light = { scheme = 'Solarized Light (Gogh)', opacity = 1.0 },
  dim = { scheme = 'Nord (Gogh)', opacity = 0.85 },
}
local look = presets.dark

config.color_scheme = look.scheme
config.window_background_opacity = look.opacity

config.font = wezterm.font('Hack Nerd Font', { weight = 'Regular', italic = false })
config.font_size = 12 -- bumped from 11 for the 4k monitor
config.line_height = 1.05 -- a tiny bit of breathing room
config.bold_brightens_ansi_colors = 'BrightAndBold'
config.underline_thickness = 2
config.underline_position = -3
config.strikethrough_position = '0.5cell'
config.allow_square_glyphs_to_overflow_width = 'WhenFollowedBySpace'
config.custom_block_glyphs = true
config.anti_alias_custom_block_glyphs = true

config.enable_tab_bar = true -- I do use tabs
config.hide_tab_bar_if_only_one_tab = true
config.switch_to_last_active_tab_when_closing_tab = true
config.pane_focus_follows_mouse = false
config.swallow_mouse_click_on_pane_focus = true
config.swallow_mouse_click_on_window_focus = false
config.quit_when_all_windows_are_closed = false
config.skip_close_confirmation_for_processes_named = { 'bash', 'sh', 'zsh', 'fish', 'tmux' }

config.inactive_pane_hsb = {
  hue = 1.0,
  saturation = 0.85, -- slightly washed out
  brightness = 0.6,
}

config.window_padding = { left = 4, right = 4, top = 2, bottom = 2 }

config.hyperlink_rules = wezterm.default_hyperlink_rules()
table.insert(config.hyperlink_rules, {
  regex = [[\b([A-Z]+-\d+)\b]],
  format = 'https://jira.example.com/browse/$1',
})

return config
