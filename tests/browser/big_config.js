// A plain WezTerm configuration of real settings, for the page benchmark
// and the big board's browser test: top-level numbers, switches, choices
// and colours, nested colors and window_frame tables, the font, and the
// colour scheme (with its decorator, which annotate does not add).
// `dialsmith annotate --write` then decorates it as a user would get it.
// Setting names and ranges come from WezTerm's reference in
// data/wezterm-settings.json, so the cards carry real labels, categories
// and tooltips.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const REFERENCE = path.join(__dirname, '../../data/wezterm-settings.json');

const lua = (text) => JSON.stringify(text);
const COLOUR = /^(#[0-9a-fA-F]{6}|rgba\([0-9.,]+\))$/;

// Decorated colours are #rrggbb: an rgba() default loses its alpha.
function hex(colour) {
  if (colour.startsWith('#')) return colour.toLowerCase();
  const [r, g, b] = colour.slice(5, -1).split(',').map(Number);
  return '#' + [r, g, b].map((c) => Math.round(c).toString(16).padStart(2, '0')).join('');
}

// The Lua literal of a setting's value, or null when the setting is not one
// a decorator turns into a widget (tables, arrays, functions, unset colours).
function literal(setting, index) {
  const { type, default: def, min, max, integer, values } = setting;
  switch (type) {
    case 'boolean':
      return String(typeof def === 'boolean' ? !def : index % 2 === 0);
    case 'integer':
    case 'number': {
      if (typeof min !== 'number' || typeof max !== 'number') return null;
      // A value off the default, inside the suggested range.
      let n = min + (max - min) * 0.3;
      if (integer || type === 'integer') return String(Math.round(n));
      n = Math.round(n * 10) / 10;
      return Number.isInteger(n) ? n.toFixed(1) : String(n);
    }
    case 'enum':
      if (!Array.isArray(values) || values.length === 0) return null;
      return lua(values[(values.indexOf(def) + 1) % values.length]);
    case 'color':
      if (typeof def !== 'string' || !COLOUR.test(def)) return null;
      return lua(hex(def));
    default:
      return null;
  }
}

// Nested settings ("colors.tab_bar.active_tab.bg_color") as one Lua table
// constructor per top-level name, written the way users nest them.
function nestedTable(entries, indent) {
  const pad = '  '.repeat(indent);
  const lines = [];
  for (const [key, value] of entries) {
    if (value instanceof Map) {
      lines.push(`${pad}${key} = {`, ...nestedTable(value, indent + 1), `${pad}},`);
    } else {
      lines.push(`${pad}${key} = ${value},`);
    }
  }
  return lines;
}

// Returns the text of a configuration with about `count` settings.
function plainConfig(count = 200) {
  const reference = JSON.parse(fs.readFileSync(REFERENCE, 'utf8'));
  const skip = new Set(['color_scheme', 'font', 'font_size']);
  const topLevel = [];
  const nested = new Map(); // top-level name -> Map of fields
  let used = 0;
  reference.settings.forEach((setting, index) => {
    if (setting.removed || setting.after_source_commit || skip.has(setting.name)) return;
    const value = literal(setting, index);
    if (value === null) return;
    const parts = setting.name.split('.');
    if (parts.length === 1) {
      topLevel.push([setting.name, value]);
    } else if (parts[0] === 'colors' || parts[0] === 'window_frame') {
      let table = nested;
      for (const part of parts.slice(0, -1)) {
        if (!table.has(part)) table.set(part, new Map());
        table = table.get(part);
      }
      table.set(parts[parts.length - 1], value);
    } else {
      return;
    }
    used += 1;
  });

  // Three are written by hand below; the rest are trimmed to `count`.
  const nestedCount = (function countLeaves(m) {
    let n = 0;
    for (const v of m.values()) n += v instanceof Map ? countLeaves(v) : 1;
    return n;
  })(nested);
  const room = Math.max(0, count - 3 - nestedCount);
  const lines = [
    'local wezterm = require "wezterm"',
    'local config = wezterm.config_builder()',
    '',
    'config.font = wezterm.font("DejaVu Sans Mono")',
    'config.font_size = 13.0',
    '-- @ui:color_scheme',
    'config.color_scheme = "Tokyo Night"',
    '',
  ];
  for (const [name, value] of topLevel.slice(0, room)) lines.push(`config.${name} = ${value}`);
  for (const [name, fields] of nested) {
    lines.push('', `config.${name} = {`, ...nestedTable(fields, 1), '}');
  }
  lines.push('', 'return config', '');
  return { text: lines.join('\n'), settings: Math.min(used, 3 + room + nestedCount) };
}

// The configuration of about `count` settings decorated by `dialsmith
// annotate --write`, as a user would have it: { text, doc }, `doc` being
// what `dialsmith inspect` says of it.
function decoratedConfig(dialsmith, count) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dialsmith-big-config-'));
  try {
    const file = path.join(work, 'wezterm.lua');
    fs.writeFileSync(file, plainConfig(count).text);
    execFileSync(dialsmith, ['annotate', '--write', file], { stdio: ['ignore', 'ignore', 'pipe'] });
    const doc = JSON.parse(execFileSync(dialsmith, ['inspect', file], { maxBuffer: 64 << 20 }).toString());
    return { text: fs.readFileSync(file, 'utf8'), doc };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

module.exports = { plainConfig, decoratedConfig };

if (require.main === module) process.stdout.write(plainConfig(Number(process.argv[2]) || 200).text);
