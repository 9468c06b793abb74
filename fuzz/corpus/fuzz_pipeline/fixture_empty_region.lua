local config = {}
-- <<TUNER-START>>
config.font_size = 14
-- <<TUNER-END>>
return config
