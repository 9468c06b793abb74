local wezterm = require 'wezterm'
local config = {}
-- <<TUNER-START>>
-- @ui:slider(min=8, max=72)
config.font_size = 14

-- @ui:theme_selector(allow_custom=true)
config.color_scheme = "Dracula"

-- @ui:color_picker(format="hex")
config.colors = config.colors or {}
config.colors.background = "#000000"

  -- @ui: select(options=[block, bar, underline])
config.default_cursor_style = "block", -- cursor
-- @ui:slider
config.window_background_opacity = 0.9
-- @ui:text
-- not an assignment
-- <<TUNER-END>>
return config
