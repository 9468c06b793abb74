// A number between min and max: a range with a number box for the exact value.
import { el, fieldLabel, textField } from '../dom.js';

export const kind = 'slider';

function decimalsOf(step) {
  const text = String(step);
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.slider) || {};
  const integer = Boolean(rd.is_integer);
  const precision = integer ? 0 : (Number.isInteger(rd.precision) ? rd.precision : decimalsOf(rd.step));
  const step = rd.step > 0 ? rd.step : (integer ? 1 : 'any');
  const attrs = { min: rd.min, max: rd.max, step, disabled: !editable, 'aria-describedby': describedBy };
  const range = el('input', { type: 'range', id: controlId, ...attrs });
  const numberId = controlId + '-number';
  const number = el('input', { type: 'number', id: numberId, class: 'number', inputmode: integer ? 'numeric' : 'decimal', ...attrs });
  const scale = el('div', { class: 'scale', 'aria-hidden': 'true' },
    el('span', { text: format(rd.min) }), el('span', { text: format(rd.max) }));

  function format(n) { return typeof n === 'number' ? n.toFixed(precision) : ''; }
  function normalise(text) {
    const n = Number(text);
    if (text === '' || !Number.isFinite(n)) return null;
    return integer ? Math.round(n) : Number(n.toFixed(precision));
  }
  function fill(n) {
    const span = rd.max - rd.min;
    const ratio = span > 0 ? Math.min(1, Math.max(0, (n - rd.min) / span)) : 0;
    range.style.setProperty('--fill', (ratio * 100).toFixed(2) + '%');
  }

  range.addEventListener('input', () => {
    const n = normalise(range.value);
    if (n === null) return;
    number.value = format(n);
    fill(n);
    write(n);
  });
  const typed = textField(number, (text) => {
    const n = normalise(text);
    if (n === null) { number.value = format(Number(range.value)); return; }
    if (n >= rd.min && n <= rd.max) { range.value = String(n); fill(n); }
    number.value = format(n);
    write(n);
  });

  return {
    root: el('div', { class: 'control slider' },
      el('div', { class: 'range-wrap' }, range, scale),
      fieldLabel(numberId, (widget.label || widget.key) + ', exact value', true),
      number),
    set(value) {
      if (typeof value !== 'number') return;
      range.value = String(value);
      number.value = format(value);
      fill(value);
    },
    editing: typed.editing,
  };
}
