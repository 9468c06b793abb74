local wezterm = require 'wezterm'
local act = wezterm.action

local config = wezterm.config_builder()

config.color_scheme = 'Kanagawa (Gogh)'
config.font = wezterm.font('Berkeley Mono', { weight = 'Regular', stretch = 'Normal', style = 'Normal' })
config.font_size = 12.0
config.warn_about_missing_glyphs = false
config.default_gui_startup_args = { 'connect', 'unix' }
config.mux_output_parser_coalesce_delay_ms = 3
config.ssh_backend = 'LibSsh'
config.enable_tab_bar = true
config.use_fancy_tab_bar = false
config.tab_max_width = 24
config.status_update_interval = 500
config.pane_focus_follows_mouse = true
config.adjust_window_size_when_changing_font_size = false
config.exit_behavior = 'CloseOnCleanExit'
config.exit_behavior_messaging = 'Verbose'
config.clean_exit_codes = { 130 }

config.unix_domains = {
  { name = 'unix' },
}

config.ssh_domains = {
  {
    name = 'devbox',
    remote_address = 'devbox.internal:22',
    username = 'dev',
    multiplexing = 'WezTerm',
  },
}

config.leader = { key = 'Space', mods = 'CTRL', timeout_milliseconds = 1500 }

local direction_keys = {
  h = 'Left',
  j = 'Down',
  k = 'Up',
  l = 'Right',
}

config.keys = {
  { key = '"', mods = 'LEADER|SHIFT', action = act.SplitVertical { domain = 'CurrentPaneDomain' } },
  { key = '%', mods = 'LEADER|SHIFT', action = act.SplitHorizontal { domain = 'CurrentPaneDomain' } },
  { key = 'd', mods = 'LEADER', action = act.DetachDomain { DomainName = 'unix' } },
  { key = '[', mods = 'LEADER', action = act.ActivateCopyMode },
  { key = 'r', mods = 'LEADER', action = act.ActivateKeyTable { name = 'resize_pane', one_shot = false } },
}

for key, dir in pairs(direction_keys) do
  table.insert(config.keys, { key = key, mods = 'LEADER', action = act.ActivatePaneDirection(dir) })
end

config.key_tables = {
  resize_pane = {
    { key = 'h', action = act.AdjustPaneSize { 'Left', 2 } },
    { key = 'l', action = act.AdjustPaneSize { 'Right', 2 } },
    { key = 'Escape', action = 'PopKeyTable' },
  },
}

wezterm.on('update-right-status', function(window, _)
  local leader = ''
  if window:leader_is_active() then
    leader = ' LEADER '
  end
  window:set_right_status(leader)
end)

return config
