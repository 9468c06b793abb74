// A colour scheme by name: the name typed (every built-in name and alias
// offered as you type), the current scheme's colours beside it, and a
// gallery of every scheme behind "Browse schemes" (see gallery/).
import { el, textField } from '../dom.js';
import { createSchemeGallery, paletteGradient } from '../gallery/scheme_gallery.js';
import { fill, schemeCatalogue, schemeNames } from './choices.js';

export const kind = 'color_scheme';

const dataOf = (w) => (w && w.render_data && w.render_data.color_scheme) || null;

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = dataOf(widget) || {};
  const listId = controlId + '-schemes';
  const noteId = controlId + '-note';
  const input = el('input', {
    type: 'text', id: controlId, list: listId, disabled: !editable, spellcheck: 'false', autocomplete: 'off',
    class: 'scheme-input', 'aria-describedby': [describedBy, noteId].filter(Boolean).join(' '),
  });
  const datalist = el('datalist', { id: listId });
  fill(datalist, schemeNames());
  const strip = el('span', { class: 'scheme-strip', 'aria-hidden': 'true' },
    el('span', { class: 'scheme-strip-text', text: 'Aa' }),
    el('span', { class: 'scheme-bar' }), el('span', { class: 'scheme-bar' }));
  const note = el('p', { class: 'scheme-unknown', id: noteId });
  const typed = textField(input, (text) => { if (text.trim() !== '') write(text, { settled: true }); });

  const gallery = createSchemeGallery({
    id: controlId + '-gallery',
    widgetId: widget.id,
    editable,
    pick(name) {
      // The tile is marked at once; the file's answer comes with the next document.
      input.value = name;
      gallery.setCurrent(name);
      write(name, { settled: true });
    },
  });
  gallery.setOwn(Array.isArray(rd.user_schemes) ? rd.user_schemes : [], rd.current_value, rd.palette,
    Array.isArray(rd.user_palettes) ? rd.user_palettes : []);
  schemeCatalogue().then((list) => gallery.setSchemes(list));

  const paint = (palette) => {
    const [text, ansi, brights] = strip.children;
    strip.style.background = palette && palette.background ? palette.background : '';
    text.style.color = palette && palette.foreground ? palette.foreground : '';
    strip.classList.toggle('is-empty', !palette);
    ansi.style.background = paletteGradient(palette && palette.ansi);
    brights.style.background = paletteGradient(palette && palette.brights);
  };

  return {
    root: el('div', { class: 'control color-scheme' },
      el('div', { class: 'scheme-row' }, input, datalist, strip, gallery.button),
      note,
      gallery.panel),
    wide: true,
    set(value, current) {
      const name = typeof value === 'string' ? value : String(value);
      if (!typed.editing()) input.value = name;
      const data = dataOf(current) || rd;
      paint(data.palette || null);
      gallery.setOwn(Array.isArray(data.user_schemes) ? data.user_schemes : [], name, data.palette,
        Array.isArray(data.user_palettes) ? data.user_palettes : []);
      gallery.setCurrent(name);
      note.textContent = data.known === false
        ? 'Not a built-in scheme, nor one defined in this file.'
        : '';
    },
    editing: typed.editing,
  };
}
