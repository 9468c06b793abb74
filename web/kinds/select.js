// One of a list of texts; with allow_custom also any other text, typed.
// A pick with the mouse is written at once; arrow keys on the closed list
// write the option they stop on, once (see keyedChanges). A value of the file
// that is none of the options is shown as it is, for the user to replace.
import { el, fieldLabel, keyedChanges, textField } from '../dom.js';
import { showValue } from '../values.js';

export const kind = 'select';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.select) || {};
  const options = Array.isArray(rd.options) ? rd.options : [];
  const select = el('select', { id: controlId, disabled: !editable, 'aria-describedby': describedBy });
  // Shows a value of the file that is none of the options.
  const extra = el('option', { hidden: true });
  for (const option of options) select.append(el('option', { value: option, text: option }));
  select.append(extra);
  const picks = keyedChanges(select, () => write(select.value, { settled: true }));

  const parts = [select];
  let custom = null;
  let typed = { editing: () => false };
  if (rd.allow_custom) {
    const customId = controlId + '-custom';
    const listId = controlId + '-options';
    custom = el('input', {
      type: 'text', id: customId, list: listId, disabled: !editable, spellcheck: 'false',
      autocomplete: 'off', placeholder: rd.placeholder || 'Any other value', 'aria-describedby': describedBy,
    });
    const datalist = el('datalist', { id: listId }, ...options.map((o) => el('option', { value: o })));
    typed = textField(custom, (text) => { if (text !== '') write(text, { settled: true }); });
    parts.push(el('div', { class: 'field' }, fieldLabel(customId, 'Custom value'), custom, datalist));
  }

  return {
    root: el('div', { class: 'control select' }, ...parts),
    set(value) {
      const text = typeof value === 'string' ? value : showValue(value);
      if (options.includes(text)) {
        extra.hidden = true;
        select.value = text;
      } else {
        extra.value = text;
        extra.textContent = text + (rd.allow_custom ? ' (custom)' : ' (not one of the choices)');
        extra.hidden = false;
        select.value = text;
      }
      if (custom) custom.value = text;
    },
    editing: () => picks.waiting() || typed.editing(),
  };
}
