-- <<TUNER-START>>
-- @ui:slider(min=100, max=400, step=10) type=int
config.tab_max_width = 200

-- @ui:color_picker(format="hex") type=color
config.window_frame = config.window_frame or {}
config.window_frame.inactive_titlebar_bg = "#2b2042"

-- @ui:select(options="Tokyo Night, Catppuccin Mocha (Gogh)") type=string
config.color_scheme = "Catppuccin Mocha (Gogh)"

-- @ui:theme_selector(allow_custom=true) type=string
ui.thème = "nuit"
-- <<TUNER-END>>
