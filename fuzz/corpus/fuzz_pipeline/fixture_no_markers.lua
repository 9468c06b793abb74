local config = {}
-- @ui:slider(min=8, max=72)
config.font_size = 14
return config
