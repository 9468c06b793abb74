// The colours the preview paints with, worked out the way WezTerm does: its
// default palette, then the colour scheme over it, then any `colors.*`
// setting over both (a colour set in `colors` always beats the scheme).
// Plain code: no DOM, so it runs under node as well.

// WezTerm's own colours when neither a scheme nor `colors` says otherwise.
export const FALLBACK = Object.freeze({
  foreground: '#b2b2b2',
  background: '#000000',
  cursor_bg: '#52ad70',
  cursor_fg: '#000000',
  cursor_border: '#52ad70',
  selection_bg: 'rgba(128,102,153,0.5)',
  selection_fg: 'rgba(0,0,0,0)',
  ansi: Object.freeze(['#000000', '#cc5555', '#55cc55', '#cdcd55', '#5455cb', '#cc55cc', '#7acaca', '#cccccc']),
  brights: Object.freeze(['#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff']),
  tab_bar: Object.freeze({
    background: '#333333',
    active_bg: '#000000',
    active_fg: '#c0c0c0',
    inactive_bg: '#333333',
    inactive_fg: '#808080',
    new_bg: '#333333',
    new_fg: '#808080',
  }),
  titlebar_bg: '#333333',
});

const SINGLE = ['foreground', 'background', 'cursor_bg', 'cursor_fg', 'cursor_border', 'selection_bg', 'selection_fg'];

// `colors.tab_bar.*` settings and the palette fields they fill.
const TAB_BAR = {
  'colors.tab_bar.background': 'background',
  'colors.tab_bar.active_tab.bg_color': 'active_bg',
  'colors.tab_bar.active_tab.fg_color': 'active_fg',
  'colors.tab_bar.inactive_tab.bg_color': 'inactive_bg',
  'colors.tab_bar.inactive_tab.fg_color': 'inactive_fg',
  'colors.tab_bar.new_tab.bg_color': 'new_bg',
  'colors.tab_bar.new_tab.fg_color': 'new_fg',
};

// A loose check for what CSS can paint; the page hands in CSS.supports.
export function looksLikeColour(text) {
  if (typeof text !== 'string') return false;
  const t = text.trim();
  return /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(t) ||
    /^(?:rgba?|hsla?)\([^()]*\)$/i.test(t) ||
    /^[a-z]+$/i.test(t);
}

// True for a colour with no alpha at all, which WezTerm reads as "keep the
// text's own colour" for selection_fg.
export function isTransparent(text) {
  if (typeof text !== 'string') return false;
  const t = text.trim().toLowerCase();
  if (t === 'transparent') return true;
  if (/^#[0-9a-f]{8}$/.test(t)) return t.endsWith('00');
  if (/^#[0-9a-f]{4}$/.test(t)) return t.endsWith('0');
  const m = /^(?:rgba|hsla)\((.*)\)$/.exec(t);
  if (!m) return false;
  const parts = m[1].split(/[\s,/]+/).filter(Boolean);
  if (parts.length !== 4) return false;
  const alpha = parseFloat(parts[3]);
  return alpha === 0;
}

// A scheme record (GET /api/schemes) or a render_data palette as one shape:
// { foreground, background, cursor_bg, ..., ansi[8], brights[8] }, keeping
// only the fields it has.
export function schemeColours(scheme) {
  if (!scheme || typeof scheme !== 'object') return null;
  const out = {};
  for (const field of SINGLE) {
    if (typeof scheme[field] === 'string') out[field] = scheme[field];
  }
  // The document's palette names these two without the suffix.
  if (!out.cursor_bg && typeof scheme.cursor === 'string') out.cursor_bg = scheme.cursor;
  if (!out.selection_bg && typeof scheme.selection === 'string') out.selection_bg = scheme.selection;
  for (const list of ['ansi', 'brights']) {
    if (Array.isArray(scheme[list])) out[list] = scheme[list].slice(0, 8);
  }
  return out;
}

// A theme of the theme selector ({ name, display_name, colors: { background,
// foreground, cursor, selection, black ... white } }) as scheme colours; it
// names eight colours, which serve as the bright ones too.
const THEME_ORDER = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
export function themeColours(theme) {
  const c = theme && theme.colors;
  if (!c || typeof c !== 'object') return null;
  const ansi = THEME_ORDER.map((name) => c[name]);
  const eight = ansi.every((colour) => typeof colour === 'string');
  return schemeColours({ ...c, ansi: eight ? ansi : undefined, brights: eight ? ansi : undefined });
}

// The catalogue entry called `name`, by its name or one of its aliases;
// names are case-sensitive in WezTerm, so they are here.
export function findScheme(catalogue, name) {
  if (!Array.isArray(catalogue) || typeof name !== 'string') return null;
  return catalogue.find((s) => s && s.name === name) ||
    catalogue.find((s) => s && Array.isArray(s.aliases) && s.aliases.includes(name)) || null;
}

// `colors.ansi` as a list, or one entry of it as `colors.ansi.3` or
// `colors.ansi[3]` (Lua counts from 1).
function listEntry(setting) {
  const m = /^colors\.(ansi|brights)(?:\.(\d+)|\[(\d+)\])$/.exec(setting);
  if (!m) return null;
  const index = Number(m[2] || m[3]) - 1;
  return index >= 0 && index < 8 ? { list: m[1], index } : null;
}

// The palette to paint: FALLBACK, then `scheme` (see schemeColours) when
// known, then the `colors.*` entries of `settings` (setting name -> value)
// that `accept` takes as colours.
export function resolvePalette(scheme, settings, accept = looksLikeColour) {
  const base = schemeColours(scheme) || {};
  const out = {
    ...FALLBACK,
    tab_bar: { ...FALLBACK.tab_bar },
    ansi: [...FALLBACK.ansi],
    brights: [...FALLBACK.brights],
  };
  for (const field of SINGLE) if (base[field] && accept(base[field])) out[field] = base[field];
  for (const list of ['ansi', 'brights']) {
    (base[list] || []).forEach((colour, i) => { if (accept(colour)) out[list][i] = colour; });
  }
  // A scheme without cursor colours of its own keeps WezTerm's defaults,
  // as WezTerm does: the scheme is laid over the default palette.

  const get = (name) => (settings instanceof Map ? settings.get(name) : settings && settings[name]);
  const names = settings instanceof Map ? [...settings.keys()] : Object.keys(settings || {});
  for (const field of SINGLE) {
    const value = get('colors.' + field);
    if (accept(value)) out[field] = value.trim();
  }
  for (const list of ['ansi', 'brights']) {
    const value = get('colors.' + list);
    if (Array.isArray(value)) value.slice(0, 8).forEach((colour, i) => { if (accept(colour)) out[list][i] = colour.trim(); });
  }
  for (const name of names) {
    const entry = listEntry(name);
    if (entry && accept(get(name))) out[entry.list][entry.index] = get(name).trim();
    if (name in TAB_BAR && accept(get(name))) out.tab_bar[TAB_BAR[name]] = get(name).trim();
  }
  const titlebar = get('window_frame.active_titlebar_bg');
  if (accept(titlebar)) out.titlebar_bg = titlebar.trim();
  return out;
}
