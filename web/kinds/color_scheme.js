// A colour scheme by name: every built-in name and alias offered as you
// type, and the current scheme's palette beside it.
import { el, textField } from '../dom.js';
import { fill, schemeNames } from './choices.js';

export const kind = 'color_scheme';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.color_scheme) || {};
  const listId = controlId + '-schemes';
  const input = el('input', {
    type: 'text', id: controlId, list: listId, disabled: !editable, spellcheck: 'false', autocomplete: 'off',
    'aria-describedby': describedBy,
  });
  const datalist = el('datalist', { id: listId });
  fill(datalist, schemeNames());
  const strip = el('span', { class: 'scheme-strip', 'aria-hidden': 'true' });
  const typed = textField(input, (text) => { if (text.trim() !== '') write(text); });
  const paint = (palette) => {
    const colours = palette ? [...(palette.ansi || []), ...(palette.brights || [])] : [];
    strip.replaceChildren(...colours.map((colour) => {
      const cell = el('span', { class: 'scheme-cell' });
      cell.style.background = colour;
      return cell;
    }));
    strip.style.background = palette && palette.background ? palette.background : '';
  };
  return {
    root: el('div', { class: 'control color-scheme' }, input, datalist, strip),
    set(value, current) {
      if (!typed.editing()) input.value = typeof value === 'string' ? value : String(value);
      const data = (current && current.render_data && current.render_data.color_scheme) || rd;
      paint(data.palette || null);
    },
    editing: typed.editing,
  };
}
