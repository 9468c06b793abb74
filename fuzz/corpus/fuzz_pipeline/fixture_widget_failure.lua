-- <<TUNER-START>>
-- @ui:slider(min=8, max=72)
config.font_size = 14

-- @ui:slider(min=0, max=1)
config.window_background_opacity = "high"

-- @ui:select(options="Dark, Light") type=string
config.color_scheme = "Dark"
-- <<TUNER-END>>
