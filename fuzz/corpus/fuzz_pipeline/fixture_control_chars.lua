-- <<TUNER-START>>
-- @ui:select(label="]0;pwned[31mred2J")
config.color_scheme = "Dark"
-- <<TUNER-END>>
