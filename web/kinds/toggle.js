// On or off: a switch for a boolean setting.
import { el } from '../dom.js';

export const kind = 'toggle';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.toggle) || {};
  const input = el('input', {
    type: 'checkbox', role: 'switch', id: controlId, disabled: !editable, 'aria-describedby': describedBy,
  });
  const state = el('span', { class: 'toggle-state', 'aria-hidden': 'true' });
  const show = (on) => { state.textContent = on ? (rd.on_label || 'On') : (rd.off_label || 'Off'); };
  input.addEventListener('change', () => { show(input.checked); write(input.checked); });
  return {
    root: el('div', { class: 'control toggle' }, input, state),
    set(value) {
      input.checked = value === true;
      show(input.checked);
    },
    editing: () => false,
  };
}
