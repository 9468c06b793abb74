// A number between min and max: a range with a number box for the exact value.
//
// Dragging writes as it goes (the write queue keeps that to a few writes a
// second) and the value let go at once. A typed number takes a decimal comma,
// is fitted to the step and the range, and the box says so when it was
// changed ("13.37 → 13.5, the step is 0.5"). A value of the file outside the
// range is shown as it is in the box, the range pinned at its end, so that
// the user can write a valid one.
import { el, fieldLabel, keyedChanges, textField } from '../dom.js';
import { fitTyped, formatNumber, parseTyped, sliderScale, widestValue } from '../numbers.js';

export const kind = 'slider';

const STEP_KEYS = { ArrowUp: 1, ArrowDown: -1, PageUp: 10, PageDown: -10 };

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.slider) || {};
  const scale = sliderScale(rd);
  const numberId = controlId + '-number';
  const noteId = controlId + '-note';
  const attrs = { min: rd.min, max: rd.max, step: scale.step ?? 'any', disabled: !editable };
  const range = el('input', { type: 'range', id: controlId, ...attrs, 'aria-describedby': describedBy });
  const number = el('input', {
    type: 'number', id: numberId, class: 'number', inputmode: scale.integer ? 'numeric' : 'decimal', ...attrs,
    'aria-describedby': [describedBy, noteId].filter(Boolean).join(' '),
  });
  const note = el('span', { class: 'snap-note', id: noteId, 'aria-live': 'polite' });
  const format = (n) => formatNumber(n, scale);
  const scaleMarks = el('div', { class: 'scale', 'aria-hidden': 'true' },
    el('span', { text: format(rd.min) }), el('span', { text: format(rd.max) }));

  // The value the control stands for: the file's, or the user's latest.
  let current = null;

  function fill(n) {
    const span = scale.max - scale.min;
    const ratio = span > 0 ? Math.min(1, Math.max(0, (n - scale.min) / span)) : 0;
    range.style.setProperty('--fill', (ratio * 100).toFixed(2) + '%');
  }
  function show(n) {
    current = n;
    number.placeholder = '';
    number.value = format(n);
    number.style.setProperty('--chars', String(widestValue(scale, n)));
    // The range pins a value outside it at its end by itself.
    range.value = String(n);
    fill(n);
  }
  function tell(text) { note.textContent = text; }

  range.addEventListener('input', () => {
    const n = Number(Number(range.value).toFixed(scale.precision));
    if (!Number.isFinite(n)) return;
    show(n);
    tell('');
    write(n);
  });
  // Letting go of the range, or a keyboard step that has rested: written at once.
  keyedChanges(range, () => { if (current !== null) write(current, { settled: true }); });

  // Typing with a decimal comma: the box's browser would read "1,25" as 125.
  number.addEventListener('beforeinput', (event) => {
    if (!event.data || !event.data.includes(',')) return;
    event.preventDefault();
    document.execCommand('insertText', false, event.data.replace(/,/g, '.'));
  });
  number.addEventListener('input', () => tell(''));
  const typed = textField(number, (text) => {
    const n = parseTyped(text);
    if (n === null) {
      if (current !== null) show(current);
      tell('Type a number from ' + format(rd.min) + ' to ' + format(rd.max) + '.');
      return;
    }
    const { value, note: why } = fitTyped(n, scale, text);
    show(value);
    tell(why);
    write(value, { settled: true });
  }, { escaped: () => { if (current !== null) show(current); tell(''); } });

  // Arrow keys in the box step like the range, written as a drag is: the
  // queue's interval keeps a held key to a few writes a second.
  number.addEventListener('keydown', (event) => {
    const steps = STEP_KEYS[event.key];
    if (!steps || !editable || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const from = parseTyped(number.value) ?? current ?? scale.min;
    const size = scale.step ?? 10 ** -scale.precision;
    const next = fitTyped(Math.min(scale.max, Math.max(scale.min, from + steps * size)), scale).value;
    show(next);
    tell('');
    write(next);
  });

  return {
    root: el('div', { class: 'control slider' },
      el('div', { class: 'range-wrap' }, range, scaleMarks),
      fieldLabel(numberId, (widget.label || widget.key) + ', exact value', true),
      number,
      note),
    set(value) {
      if (typeof value === 'number' && Number.isFinite(value)) {
        show(value);
        return;
      }
      // Not a number at all: the box shows the file's text until a number is set.
      current = null;
      number.value = '';
      number.placeholder = String(value);
      number.style.setProperty('--chars', String(Math.max(widestValue(scale), String(value).length)));
    },
    editing: typed.editing,
  };
}
