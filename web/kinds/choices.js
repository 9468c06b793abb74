// Lists the page fetches once and shares between cards: the installed font
// families and the built-in colour schemes. A list that cannot be fetched is
// empty: the field then still takes any text. Each is asked for once the
// cards that need it are on screen, and read after that.
import { afterFrame } from '../dom.js';

const cache = new Map();

function load(path, pick) {
  if (!cache.has(path)) {
    cache.set(path, new Promise((resolve) => afterFrame(resolve))
      .then(() => fetch(path, { credentials: 'same-origin' }))
      .then((response) => (response.ok ? response.json() : null))
      .then((body) => (body ? pick(body) : []))
      .catch(() => []));
  }
  return cache.get(path);
}

// The installed families as { name, monospaced }, monospaced ones first.
export const fontCatalogue = () => load('/api/fonts', (body) => {
  const fonts = (Array.isArray(body.fonts) ? body.fonts : [])
    .filter((f) => f && typeof f.name === 'string' && f.name !== '')
    .map((f) => ({ name: f.name, monospaced: f.monospaced === true }));
  return [...fonts.filter((f) => f.monospaced), ...fonts.filter((f) => !f.monospaced)];
});

// Family names, monospaced ones first.
export const fontFamilies = () => fontCatalogue().then((fonts) => fonts.map((f) => f.name));

// The built-in schemes as GET /api/schemes gives them: name, aliases, dark,
// background, foreground, ansi[8], brights[8], author, origin.
export const schemeCatalogue = () => load('/api/schemes', (body) => (Array.isArray(body) ? body : (Array.isArray(body.schemes) ? body.schemes : [])));

// Scheme names and aliases.
export const schemeNames = () => schemeCatalogue()
  .then((schemes) => schemes.flatMap((s) => [s.name, ...(Array.isArray(s.aliases) ? s.aliases : [])]));

// Fills a <datalist> with names once they arrive.
export function fill(datalist, names) {
  names.then((list) => {
    const options = list.map((name) => {
      const option = document.createElement('option');
      option.value = name;
      return option;
    });
    datalist.replaceChildren(...options);
  });
}
