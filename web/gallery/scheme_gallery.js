// The colour scheme gallery: every built-in scheme as a tile in its own
// colours (name in its foreground on its background, the 16 terminal
// colours below), the file's own schemes first, searchable by name and
// alias, filtered by dark or light. Only the tiles near the screen exist
// (see virtual_list.js).
import { el } from '../dom.js';
import { createChooser } from './chooser.js';

const memory = new Map(); // widget id -> what the user had open (see chooser.js)
const seenPalettes = new Map(); // name of a file's own scheme -> its palette, once seen

const TONES = [
  { value: 'all', label: 'All' },
  { value: 'dark', label: 'Dark' },
  { value: 'light', label: 'Light' },
];

// Colours side by side with hard stops, as one background: one element
// per bar instead of eight.
export function paletteGradient(colours) {
  const list = Array.isArray(colours) ? colours : [];
  if (list.length === 0) return '';
  const step = 100 / list.length;
  return 'linear-gradient(to right, ' + list
    .map((c, i) => `${c || 'transparent'} ${(i * step).toFixed(2)}% ${((i + 1) * step).toFixed(2)}%`)
    .join(', ') + ')';
}

const gradients = new WeakMap(); // palette -> [ansi, brights] as backgrounds, made once

function bars(palette) {
  if (!gradients.has(palette)) gradients.set(palette, [paletteGradient(palette.ansi), paletteGradient(palette.brights)]);
  return gradients.get(palette).map((background) => {
    const span = el('span', { class: 'scheme-bar' });
    span.style.background = background;
    return span;
  });
}

function tile(item) {
  const head = el('span', { class: 'scheme-head' },
    el('span', { class: 'scheme-name' }, item.name,
      item.own ? el('span', { class: 'visually-hidden', text: ', defined in this file' }) : null),
    el('span', { class: 'scheme-current', 'aria-hidden': 'true', text: 'current' }));
  const body = el('span', { class: 'scheme-tile' + (item.palette ? '' : ' no-palette') }, head);
  if (item.palette) {
    body.style.background = item.palette.background || '';
    body.style.color = item.palette.foreground || '';
    body.append(el('span', { class: 'scheme-bars', 'aria-hidden': 'true' }, ...bars(item.palette)));
  } else {
    body.append(el('span', { class: 'scheme-note', 'aria-hidden': 'true', text: 'in this file' }));
  }
  const aliases = item.aliases && item.aliases.length ? '\nalso: ' + item.aliases.join(', ') : '';
  body.title = item.name + aliases + (item.author ? '\nby ' + item.author : '');
  return body;
}

const builtinItem = (s) => ({
  name: s.name,
  aliases: Array.isArray(s.aliases) ? s.aliases : [],
  author: s.author || '',
  own: false,
  palette: { dark: s.dark, background: s.background, foreground: s.foreground, ansi: s.ansi, brights: s.brights },
  hay: [s.name, ...(Array.isArray(s.aliases) ? s.aliases : [])].join('\n').toLowerCase(),
});

const ownItem = (name, palette) => ({ name, aliases: [], own: true, palette, hay: name.toLowerCase() });

function toneMatches(item, tone) {
  if (tone === 'all' || !item.palette || typeof item.palette.dark !== 'boolean') return true;
  return item.palette.dark === (tone === 'dark');
}

// options: { id, widgetId, editable, pick(name) }
// Returns { button, panel, setSchemes(builtin), setOwn(names, currentName, palette, palettes), setCurrent(name) }.
export function createSchemeGallery({ id, widgetId, editable, pick }) {
  let builtin = [];
  let own = [];
  let ownNames = new Set();
  let ownSignature = '[]';
  let byAlias = new Map();

  const chooser = createChooser({
    id,
    widgetId,
    memory,
    editable,
    openText: 'Browse schemes',
    what: ['scheme', 'schemes'],
    searchLabel: 'Search colour schemes by name',
    filters: TONES,
    list: {
      label: 'Colour schemes',
      minItemWidth: 172,
      rowHeight: 86,
      headingHeight: 34,
      gap: 10,
      maxHeight: 'min(432px, 60vh)',
      keyOf: (item) => item.name,
      render: tile,
    },
    sections(query, tone) {
      const keep = (item) => (query === '' || item.hay.includes(query)) && toneMatches(item, tone);
      const mine = own.filter(keep);
      const theirs = builtin.filter((item) => !ownNames.has(item.name) && keep(item));
      if (own.length === 0) return [{ title: null, items: theirs }];
      return [{ title: 'In this file', items: mine }, { title: 'Built in', items: theirs }];
    },
    total: () => own.length + builtin.filter((item) => !ownNames.has(item.name)).length,
    pick: (item) => pick(item.name),
  });

  let currentName = null;
  // The tile that a value names: the scheme of that name, else the one
  // that has it as an alias.
  const keyFor = (name) => {
    if (ownNames.has(name) || builtin.some((b) => b.name === name)) return name;
    return byAlias.get(name) ?? null;
  };

  return {
    button: chooser.button,
    panel: chooser.panel,
    setSchemes(list) {
      builtin = list.map(builtinItem);
      byAlias = new Map();
      for (const item of builtin) for (const alias of item.aliases) if (!byAlias.has(alias)) byAlias.set(alias, item.name);
      chooser.setCurrent(keyFor(currentName));
      chooser.reload();
    },
    // The file's own schemes by name; the server gives the palette of the
    // current one only, so palettes seen before are kept.
    setOwn(names, current, palette, palettes = []) {
      const next = names.filter((n) => typeof n === 'string');
      names.forEach((n, i) => { if (typeof n === 'string' && palettes[i]) seenPalettes.set(n, palettes[i]); });
      if (palette && next.includes(current)) seenPalettes.set(current, palette);
      const signature = JSON.stringify(next.map((n) => [n, seenPalettes.has(n)]));
      if (signature === ownSignature) return;
      ownSignature = signature;
      own = next.map((n) => ownItem(n, seenPalettes.get(n) || null));
      ownNames = new Set(next);
      chooser.setCurrent(keyFor(currentName));
      chooser.refresh();
    },
    setCurrent(name) {
      currentName = name;
      chooser.setCurrent(keyFor(name));
    },
  };
}
