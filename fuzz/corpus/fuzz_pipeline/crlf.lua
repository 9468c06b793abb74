-- <<TUNER-START>>
-- @ui:int_slider(min=1, max=4)

config.x = 2
-- @ui:slider(min = 1, max = 2)
-- @ui:numerical
local y = 1
-- <<TUNER-END>>
