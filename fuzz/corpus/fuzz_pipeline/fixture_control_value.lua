-- <<TUNER-START>>
-- @ui:slider(min=0, max=10)
config.size = 5 -- ]0;pwned
-- <<TUNER-END>>
