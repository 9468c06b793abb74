// The family of a wezterm.font(...) call: any name, with the families
// installed on this machine offered as you type (monospaced first).
import { el, textField } from '../dom.js';
import { fill, fontFamilies } from './choices.js';

export const kind = 'font';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.font) || {};
  const listId = controlId + '-families';
  const input = el('input', {
    type: 'text', id: controlId, list: listId, disabled: !editable, spellcheck: 'false', autocomplete: 'off',
    'aria-describedby': describedBy,
  });
  const datalist = el('datalist', { id: listId });
  fill(datalist, fontFamilies());
  const sample = el('span', { class: 'font-sample', text: 'The quick brown fox 0O1lI', 'aria-hidden': 'true' });
  const typed = textField(input, (text) => { if (text.trim() !== '') write(text); });
  const attributes = [rd.weight ? 'weight ' + rd.weight : null, rd.italic === true ? 'italic' : null]
    .filter(Boolean).join(', ');
  return {
    root: el('div', { class: 'control font' }, input, datalist, sample,
      attributes ? el('span', { class: 'font-attributes', text: attributes }) : null),
    set(value) {
      const family = typeof value === 'string' ? value : String(value);
      if (!typed.editing()) input.value = family;
      sample.style.fontFamily = JSON.stringify(family) + ', monospace';
    },
    editing: typed.editing,
  };
}
