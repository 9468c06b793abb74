// On or off: a switch for a boolean setting. It writes true or false, by
// click, Space or Enter. A value of the file that is not a boolean shows the
// switch as neither, with the value beside it, until the user picks one.
import { el } from '../dom.js';
import { showValue } from '../values.js';

export const kind = 'toggle';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.toggle) || {};
  const input = el('input', {
    type: 'checkbox', role: 'switch', id: controlId, disabled: !editable, 'aria-describedby': describedBy,
  });
  const state = el('span', { class: 'toggle-state', 'aria-hidden': 'true' });
  const show = (on) => { state.textContent = on ? (rd.on_label || 'On') : (rd.off_label || 'Off'); };
  input.addEventListener('change', () => {
    input.indeterminate = false;
    show(input.checked);
    write(input.checked, { settled: true });
  });
  // A checkbox answers Space only; a switch answers Enter too.
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.repeat) return;
    event.preventDefault();
    input.click();
  });
  return {
    root: el('div', { class: 'control toggle' }, input, state),
    set(value) {
      const known = typeof value === 'boolean';
      input.indeterminate = !known;
      input.checked = value === true;
      if (known) show(value);
      else state.textContent = showValue(value);
    },
    editing: () => false,
  };
}
