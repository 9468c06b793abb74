// The preview's sizes and shapes from WezTerm's values: font size, line
// height, window padding, cursor style, font family and weight, opacities.
// Each reader takes a value as the document holds it and answers something
// CSS can use, or null when the value cannot be read (the preview then keeps
// WezTerm's default). Plain code: no DOM.

export const DEFAULTS = Object.freeze({
  font_size: 12,
  line_height: 1,
  padding: Object.freeze({ left: '1cell', right: '1cell', top: '0.5cell', bottom: '0.5cell' }),
  cursor: 'SteadyBlock',
});

// The preview draws at a scale: CSS pixels per point, as tokens that CSS
// resolves inside the preview (100cqi is the preview's width). At most real
// size (96 px per inch, 72 pt per inch); less where the column is too narrow
// for the session (31 cells of about 0.6 em, padding included) at 13 pt, so
// every size shrinks by the same factor and stays in proportion.
export const PX_PER_PT = 'min(1.3333px, (100cqi - 40px) / 242)';

// Font sizes (pt) the preview draws, at the scale above.
export const MIN_FONT_PT = 4.5;
export const MAX_FONT_PT = 21;
export function fontPt(pt) {
  const n = typeof pt === 'string' ? Number(pt) : pt;
  if (typeof n !== 'number' || !Number.isFinite(n) || n <= 0) return null;
  return Math.min(MAX_FONT_PT, Math.max(MIN_FONT_PT, n));
}

// A multiplier of the font's own height; CSS takes it unitless.
export function lineHeight(value) {
  const n = typeof value === 'string' ? Number(value) : value;
  if (typeof n !== 'number' || !Number.isFinite(n) || n <= 0) return null;
  return Math.min(3, Math.max(0.5, n));
}

// One side of window_padding as a CSS length. Numbers are pixels; text may
// say "5px", "2pt", "1cell" (a cell is a character wide for left/right and
// a line high for top/bottom) or "10%" (of the window). `cellWidth` and
// `cellHeight` are CSS lengths of one cell, `pt` of one point; pixels are
// 3/4 of a point, so they scale with the font.
export function paddingLength(value, vertical, { cellWidth = '1ch', cellHeight = '1lh', pt = '1pt' } = {}) {
  let amount;
  let unit;
  if (typeof value === 'number') {
    amount = value;
    unit = 'px';
  } else if (typeof value === 'string') {
    const m = /^\s*(\d+(?:\.\d+)?|\.\d+)\s*(px|pt|cell|%)?\s*$/i.exec(value);
    if (!m) return null;
    amount = Number(m[1]);
    unit = (m[2] || 'px').toLowerCase();
  } else {
    return null;
  }
  if (!Number.isFinite(amount) || amount < 0) return null;
  const n = round(amount);
  switch (unit) {
    case 'px': return 'calc(' + round(amount * 0.75) + ' * ' + pt + ')';
    case 'pt': return 'calc(' + n + ' * ' + pt + ')';
    case '%': return n + '%';
    default: return 'calc(' + n + ' * ' + (vertical ? cellHeight : cellWidth) + ')';
  }
}

function round(n) { return Math.round(n * 1000) / 1000; }

// default_cursor_style as a shape and whether it blinks; unknown styles are
// WezTerm's default, a steady block.
export function cursorStyle(value) {
  const m = /^(Steady|Blinking)(Block|Underline|Bar)$/.exec(typeof value === 'string' ? value.trim() : '');
  if (!m) return { shape: 'block', blink: false };
  return { shape: m[2].toLowerCase(), blink: m[1] === 'Blinking' };
}

// A 0..1 opacity, or null.
export function opacity(value) {
  const n = typeof value === 'string' ? Number(value) : value;
  if (typeof n !== 'number' || !Number.isFinite(n)) return null;
  return Math.min(1, Math.max(0, n));
}

// A family name as a CSS font-family list, quoted, with the page's
// monospace list behind it for glyphs (or whole fonts) the browser lacks.
export function fontFamily(name, fallback = 'monospace') {
  if (typeof name !== 'string' || name.trim() === '') return null;
  const quoted = '"' + name.trim().replace(/[\\"]/g, (c) => '\\' + c).replace(/[\n\r\f]/g, ' ') + '"';
  return quoted + ', ' + fallback;
}

const WEIGHTS = {
  thin: 100, extralight: 200, ultralight: 200, light: 300, demilight: 350, book: 380, regular: 400, normal: 400,
  medium: 500, demibold: 600, semibold: 600, bold: 700, extrabold: 800, ultrabold: 800, black: 900, heavy: 900,
  extrablack: 950, ultrablack: 950,
};

// A weight as wezterm.font names it ("Medium", "DemiBold", or a number).
export function fontWeight(value) {
  if (typeof value === 'number' && value >= 1 && value <= 1000) return value;
  if (typeof value !== 'string') return null;
  return WEIGHTS[value.replace(/[\s_-]/g, '').toLowerCase()] || null;
}
