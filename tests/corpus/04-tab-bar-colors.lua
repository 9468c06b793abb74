local wezterm = require 'wezterm'
local config = wezterm.config_builder()

config.color_scheme = 'Catppuccin Macchiato'
config.font = wezterm.font_with_fallback { 'Cascadia Code', 'Symbols Nerd Font' }
config.font_size = 12.5
config.use_fancy_tab_bar = false
config.tab_bar_at_bottom = false
config.show_new_tab_button_in_tab_bar = false
config.tab_and_split_indices_are_zero_based = false

config.colors = {
  foreground = '#cad3f5',
  background = '#24273a',
  split = '#494d64',
  scrollbar_thumb = '#5b6078',
  compose_cursor = '#f5a97f',
  tab_bar = {
    background = '#1e2030',
    active_tab = {
      bg_color = '#8aadf4',
      fg_color = '#181926',
      intensity = 'Bold',
      italic = false,
    },
    inactive_tab = {
      bg_color = '#363a4f',
      fg_color = '#a5adcb',
    },
    inactive_tab_hover = {
      bg_color = '#494d64',
      fg_color = '#cad3f5',
      italic = true,
    },
    new_tab = { bg_color = '#1e2030', fg_color = '#a5adcb' },
  },
}

local function tab_title(tab_info)
  local title = tab_info.tab_title
  if title and #title > 0 then
    return title
  end
  return tab_info.active_pane.title
end

wezterm.on('format-tab-title', function(tab, tabs, panes, cfg, hover, max_width)
  local title = tab_title(tab)
  local edge = '#1e2030'
  local bg = '#363a4f'
  if tab.is_active then
    bg = '#8aadf4'
  end
  return {
    { Background = { Color = edge } },
    { Foreground = { Color = bg } },
    { Text = ' ' },
    { Background = { Color = bg } },
    { Text = wezterm.truncate_right(title, max_width - 2) },
  }
end)

wezterm.on('update-right-status', function(window, pane)
  local date = wezterm.strftime '%a %b %-d %H:%M'
  window:set_right_status(wezterm.format {
    { Text = date .. '  ' },
  })
end)

return config
