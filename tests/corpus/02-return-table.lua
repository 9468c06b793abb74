local wezterm = require("wezterm")
local act = wezterm.action

return {
  -- fonts
  font = wezterm.font_with_fallback({
    "Fira Code",
    "Symbols Nerd Font Mono",
    "Noto Color Emoji",
  }),
  font_size = 12.0,
  harfbuzz_features = { "calt=1", "clig=1", "liga=1" },
  freetype_load_target = "Light",
  freetype_render_target = "HorizontalLcd",

  -- colours
  color_scheme = "Catppuccin Mocha",
  bold_brightens_ansi_colors = true,
  force_reverse_video_cursor = false,

  -- window
  initial_cols = 140,
  initial_rows = 40,
  window_background_opacity = 1.0,
  window_decorations = "TITLE | RESIZE",
  window_padding = {
    left = "1cell",
    right = "1cell",
    top = "0.5cell",
    bottom = "0.5cell",
  },

  -- tab bar
  enable_tab_bar = true,
  use_fancy_tab_bar = true,
  hide_tab_bar_if_only_one_tab = false,
  window_frame = {
    font = wezterm.font({ family = "Roboto", weight = "Bold" }),
    font_size = 11.0,
    active_titlebar_bg = "#1e1e2e",
    inactive_titlebar_bg = "#181825",
  },

  -- misc
  scrollback_lines = 5000,
  enable_wayland = true,
  warn_about_missing_glyphs = false,
  term = "xterm-256color",
  exit_behavior = "Close",

  leader = { key = "a", mods = "CTRL", timeout_milliseconds = 1000 },
  keys = {
    { key = "|", mods = "LEADER|SHIFT", action = act.SplitHorizontal({ domain = "CurrentPaneDomain" }) },
    { key = "-", mods = "LEADER", action = act.SplitVertical({ domain = "CurrentPaneDomain" }) },
    { key = "h", mods = "LEADER", action = act.ActivatePaneDirection("Left") },
    { key = "j", mods = "LEADER", action = act.ActivatePaneDirection("Down") },
    { key = "k", mods = "LEADER", action = act.ActivatePaneDirection("Up") },
    { key = "l", mods = "LEADER", action = act.ActivatePaneDirection("Right") },
    { key = "z", mods = "LEADER", action = act.TogglePaneZoomState },
    { key = "c", mods = "LEADER", action = act.SpawnTab("CurrentPaneDomain") },
    { key = "a", mods = "LEADER|CTRL", action = act.SendKey({ key = "a", mods = "CTRL" }) },
  },
}
