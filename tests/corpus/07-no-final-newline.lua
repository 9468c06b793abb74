local wezterm = require "wezterm"
local mux = wezterm.mux
local config = {}

config.color_scheme = "Catppucin Mocha" -- typo on purpose? no, just never noticed
config.font = wezterm.font_with_fallback({ "Monaspace Neon", "Noto Sans Symbols 2" })
config.font_size = 13
config.line_height = 1.2
config.window_decorations = "RESIZE"
config.window_background_opacity = 0.97
config.enable_tab_bar = true
config.use_fancy_tab_bar = true
config.tab_bar_at_bottom = false
config.status_update_interval = 1000
config.default_workspace = "main"
config.scrollback_lines = 8000
config.enable_kitty_keyboard = true
config.enable_csi_u_key_encoding = false
config.disable_default_key_bindings = false
config.canonicalize_pasted_newlines = "CarriageReturn"
config.unicode_version = 14
config.treat_east_asian_ambiguous_width_as_wide = false
config.cursor_blink_ease_in = "Constant"
config.cursor_blink_ease_out = "Constant"
config.default_cursor_style = "BlinkingUnderline"

config.window_frame = {
  font = wezterm.font({ family = "Inter", weight = "DemiBold" }),
  font_size = 12.0,
  active_titlebar_bg = "#11111b",
  inactive_titlebar_bg = "#181825",
  active_titlebar_fg = "#cdd6f4",
  inactive_titlebar_fg = "#6c7086",
  button_fg = "#cdd6f4",
  button_bg = "#11111b",
}

wezterm.on("gui-startup", function(cmd)
  local tab, pane, window = mux.spawn_window(cmd or {})
  window:gui_window():maximize()
  pane:split({ direction = "Right", size = 0.4 })
end)

wezterm.on("update-status", function(window, pane)
  window:set_left_status(window:active_workspace())
end)

config.keys = {
  { key = "s", mods = "CTRL|SHIFT", action = wezterm.action.ShowLauncherArgs({ flags = "FUZZY|WORKSPACES" }) },
  { key = "n", mods = "CTRL|SHIFT", action = wezterm.action.SwitchWorkspaceRelative(1) },
  { key = "p", mods = "CTRL|SHIFT", action = wezterm.action.SwitchWorkspaceRelative(-1) },
}

return config