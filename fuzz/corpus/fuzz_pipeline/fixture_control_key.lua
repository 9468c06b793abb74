-- <<TUNER-START>>
-- @ui:select(options="a", allow_custom=true) type=string
config.bell = "a" -- [2J
-- <<TUNER-END>>
