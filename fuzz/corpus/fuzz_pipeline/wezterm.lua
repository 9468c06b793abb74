-- WezTerm configuration, tunable with dialsmith.
--
-- Settings between the TUNER markers that carry an "-- @ui:" decorator become
-- widgets; everything else is ordinary Lua and is left alone.

local wezterm = require("wezterm")
local config = wezterm.config_builder()

-- Window and behaviour: not tuned.
config.initial_cols = 120
config.initial_rows = 34
config.window_close_confirmation = "NeverPrompt"
config.hide_tab_bar_if_only_one_tab = true

-- Settings read by this file only, filled in below.
local ui = {}

-- <<TUNER-START>>
-- @ui:slider(min=8, max=32, step=1, tooltip="Font size in points") type=int
config.font_size = 13

-- @ui:slider(min=0.8, max=2.0, step=0.05)
config.line_height = 1.15

config.font = wezterm.font("JetBrains Mono", { weight = "Medium" })

-- @ui:select(options="Tokyo Night, Dracula (Official), Catppuccin Mocha, Solarized Light (Gogh)") type=string
config.color_scheme = "Tokyo Night"

-- @ui:color_picker(format="hex", alpha=false) type=color
config.colors = config.colors or {}
config.colors.background = "#1a1b26"

-- @ui:theme_selector(themes="builtin", filter="all") type=string
ui.tab_bar_theme = "tokyonight"
-- <<TUNER-END>>

-- The tab bar takes its colours from the theme chosen above.
local tab_bar_backgrounds = {
  ["dracula"] = "#282a36",
  ["gruvbox-dark"] = "#282828",
  ["solarized-light"] = "#fdf6e3",
  ["tokyonight"] = "#1a1b26",
  ["catppuccin-mocha"] = "#1e1e2e",
}
config.colors.tab_bar = {
  background = tab_bar_backgrounds[ui.tab_bar_theme] or "#000000",
}

return config
