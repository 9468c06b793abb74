// A terminal preview drawn with the file's colours, font and window settings.
// `show(doc)` takes each new document; `live(id, value)` a value the user is
// setting, before its write lands.
//
// The elements are built once; every update only sets custom properties and
// a few data attributes on `root` (preview.css paints from them), and only
// those that changed, so following a slider costs a style pass, no rebuild.
import { afterFrame } from '../dom.js';
import { schemeCatalogue } from '../kinds/choices.js';
import {
  cursorStyle, fontFamily, fontPt, fontWeight, lineHeight, opacity, paddingLength, DEFAULTS, PX_PER_PT,
} from './metrics.js';
import { findScheme, isTransparent, resolvePalette, themeColours } from './palette.js';
import { createSettings, HOLD_MS } from './settings.js';
import { buildTerminal } from './terminal.js';

// Wide enough for the preview to sit beside the settings (style.css turns to
// one column below this), so it starts open there and closed below.
const WIDE = '(min-width: 761px)';
const MONO = 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace';

// CSS.supports is asked once per colour text.
const colourCache = new Map();
function paintable(value) {
  if (typeof value !== 'string' || value.trim() === '') return false;
  if (!colourCache.has(value)) colourCache.set(value, CSS.supports('color', value.trim()));
  return colourCache.get(value);
}

export function createPreview(root) {
  // The mock-up is built, and first painted, once the first document's
  // cards are on screen.
  let building = false;
  let built = false;
  function buildLater() {
    if (building) return;
    building = true;
    afterFrame(() => {
      const parts = buildTerminal();
      root.replaceChildren(parts.details);
      const wide = window.matchMedia(WIDE);
      parts.details.open = wide.matches;
      wide.addEventListener('change', () => { parts.details.open = wide.matches; });
      built = true;
      paint();
    });
  }

  const settings = createSettings();
  let filePalette = null;     // the document's palette of the scheme the file names
  let fileScheme = null;      // ... and that name
  let userSchemes = [];       // schemes the file defines itself
  let themes = [];            // a theme selector's own themes, when it holds color_scheme
  let catalogue = null;       // the built-in schemes, once fetched
  let asked = false;
  let lastScheme = null;      // what was painted, kept while the catalogue loads
  let expiry = null;
  const applied = new Map();

  function prop(name, value) {
    if (applied.get(name) === value) return;
    applied.set(name, value);
    if (value === null || value === undefined) root.style.removeProperty(name);
    else root.style.setProperty(name, String(value));
  }
  function flag(name, value) {
    if (root.dataset[name] !== value) root.dataset[name] = value;
  }

  function askCatalogue() {
    if (asked) return;
    asked = true;
    schemeCatalogue().then((list) => {
      catalogue = list;
      paint();
    });
  }

  // The scheme's colours for `name`: the document's palette while the name
  // is the file's, then the file's own schemes, then the built-in ones.
  // Undefined while the built-in list is still on its way.
  function schemeFor(name) {
    if (typeof name !== 'string' || name === '') return null;
    if (name === fileScheme && filePalette) return filePalette;
    const own = userSchemes.find((s) => s && s.name === name);
    if (own && own.palette) return own.palette;
    const theme = themes.find((t) => t && (t.name === name || t.display_name === name));
    if (theme) return themeColours(theme);
    if (!catalogue) { askCatalogue(); return undefined; }
    return findScheme(catalogue, name);
  }

  function paint() {
    if (!built) return;
    const values = settings.current();
    let scheme = schemeFor(values.get('color_scheme'));
    if (scheme === undefined) scheme = lastScheme;
    lastScheme = scheme;
    const p = resolvePalette(scheme, values, paintable);

    prop('--t-fg', p.foreground);
    prop('--t-bg', p.background);
    prop('--t-cursor-bg', p.cursor_bg);
    prop('--t-cursor-fg', p.cursor_fg);
    prop('--t-cursor-border', p.cursor_border);
    prop('--t-sel-bg', p.selection_bg);
    prop('--t-sel-fg', p.selection_fg);
    flag('selFg', isTransparent(p.selection_fg) ? 'keep' : 'set');
    const brighten = values.get('bold_brightens_ansi_colors');
    const boldBright = brighten !== 'No' && brighten !== false;
    for (let i = 0; i < 8; i += 1) {
      prop('--t-a' + i, p.ansi[i]);
      prop('--t-a' + (i + 8), p.brights[i]);
      prop('--t-b' + i, boldBright ? p.brights[i] : p.ansi[i]);
    }
    const tb = p.tab_bar;
    prop('--t-tab-bar', tb.background);
    prop('--t-tab-active-bg', tb.active_bg);
    prop('--t-tab-active-fg', tb.active_fg);
    prop('--t-tab-inactive-bg', tb.inactive_bg);
    prop('--t-tab-inactive-fg', tb.inactive_fg);
    prop('--t-tab-new-bg', tb.new_bg);
    prop('--t-tab-new-fg', tb.new_fg);
    prop('--t-titlebar', p.titlebar_bg);

    prop('--t-pt', PX_PER_PT);
    const pt = fontPt(values.get('font_size')) ?? DEFAULTS.font_size;
    prop('--t-font-size', 'calc(' + pt + ' * var(--t-pt))');
    prop('--t-line-height', lineHeight(values.get('line_height')) ?? DEFAULTS.line_height);
    prop('--t-font', fontFamily(values.get('font') ?? values.get('font.family'), MONO));
    // The weight comes with the file's wezterm.font(...); picking another
    // family keeps it.
    const font = settings.widget('font');
    const fontData = font && font.render_data && font.render_data.font;
    prop('--t-font-weight', fontWeight(fontData && fontData.weight));

    for (const side of ['left', 'right', 'top', 'bottom']) {
      const vertical = side === 'top' || side === 'bottom';
      const cell = { cellWidth: '1ch', cellHeight: '1lh', pt: 'var(--t-pt)' };
      const value = values.get('window_padding.' + side);
      prop('--t-pad-' + side, paddingLength(value, vertical, cell) ?? paddingLength(DEFAULTS.padding[side], vertical, cell));
    }

    prop('--t-opacity', opacity(values.get('window_background_opacity')) ?? 1);
    prop('--t-text-bg-opacity', opacity(values.get('text_background_opacity')) ?? 1);

    const cursor = cursorStyle(values.get('default_cursor_style') ?? DEFAULTS.cursor);
    const rate = Number(values.get('cursor_blink_rate') ?? 800);
    flag('cursorShape', cursor.shape);
    flag('cursorBlink', cursor.blink && rate > 0 ? 'on' : 'off');
    prop('--t-blink', (Number.isFinite(rate) && rate > 0 ? Math.round(rate * 2) : 1600) + 'ms');

    // The system's title bar shows only while window_decorations asks for
    // one ("TITLE | RESIZE" by default).
    const decorations = values.get('window_decorations');
    flag('titlebar', typeof decorations === 'string' && !/\bTITLE\b/.test(decorations) ? 'off' : 'on');

    const enabled = values.get('enable_tab_bar') !== false;
    flag('tabBar', !enabled ? 'none' : (values.get('use_fancy_tab_bar') === false ? 'retro' : 'fancy'));
    flag('tabBarAt', values.get('tab_bar_at_bottom') === true ? 'bottom' : 'top');
  }

  // A value held past its time goes back to the file's; the preview is
  // painted again then, even if no document comes.
  function expireLater() {
    clearTimeout(expiry);
    expiry = setTimeout(paint, HOLD_MS + 50);
  }

  return {
    show(doc) {
      buildLater();
      if (!doc || doc.error || !Array.isArray(doc.widgets)) return;
      settings.load(doc.widgets);
      const widget = settings.widget('color_scheme');
      const data = widget && widget.render_data && widget.render_data.color_scheme;
      fileScheme = widget ? settings.fileValue('color_scheme') : null;
      filePalette = (data && data.palette) || null;
      // The file's own schemes: their names, and beside them (same order) their palettes.
      const names = (data && Array.isArray(data.user_schemes)) ? data.user_schemes : [];
      const palettes = (data && Array.isArray(data.user_palettes)) ? data.user_palettes : [];
      userSchemes = names.map((name, i) => (typeof name === 'string' ? { name, palette: palettes[i] || null } : name));
      const selector = widget && widget.render_data && widget.render_data.theme_selector;
      themes = (selector && Array.isArray(selector.available_themes)) ? selector.available_themes : [];
      // Fetched now, so that picking another scheme paints at once.
      if (widget) askCatalogue();
      paint();
    },
    live(id, value) {
      if (!settings.hold(id, value)) return;
      paint();
      expireLater();
    },
    root,
  };
}
