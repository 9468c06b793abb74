-- <<TUNER-START>>
-- @ui:slider(min=8, max=72)
config.font_size = 14 -- café
-- <<TUNER-END>>
