-- <<TUNER-START>>
-- @ui:slider(min=8, max=72, step=1) type=int
config.font_size = 14
-- <<TUNER-END>>
