-- <<TUNER-START>>
-- @ui:slider(min=8, max=72)
config.font_size = 12

-- @ui:select(options="Dark, Light") type=string
config.color_scheme = "Dark"

-- @ui:slider(min=8, max=72)
config.font.size = 16
-- <<TUNER-END>>
