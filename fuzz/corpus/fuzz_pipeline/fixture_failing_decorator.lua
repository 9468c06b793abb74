local config = {}
-- <<TUNER-START>>
-- @ui:slider
config.font_size = 14

-- @ui:slider(min=0, max=1, step=0.05)
config.window_background_opacity = 0.9
-- <<TUNER-END>>
return config
