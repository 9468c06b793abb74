// A kind the page does not know: its value as plain text.
import { el } from '../dom.js';
import { showValue } from '../values.js';

export const kind = 'unknown';

export function build({ controlId }) {
  const out = el('output', { id: controlId, class: 'plain-value' });
  return {
    root: el('div', { class: 'control' }, out),
    set(value) { out.textContent = showValue(value); },
    editing: () => false,
  };
}
