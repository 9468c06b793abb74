// A colour: the browser's picker, the colour as text in the widget's format,
// and an alpha slider when the format has alpha. Moving through the picker
// or the alpha slider writes as a drag does; closing the picker or letting go
// of the slider writes the colour at once.
import { el, fieldLabel, keyedChanges, textField } from '../dom.js';
import { clamp01, colorText, hexToRgb, rgbToHex } from './color_text.js';

export const kind = 'color_picker';

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = (widget.render_data && widget.render_data.color_picker) || {};
  const format = rd.format || 'hex';
  const withAlpha = Boolean(rd.alpha_enabled) || format === 'rgba' || format === 'hsla';
  const textId = controlId + '-text';
  const alphaId = controlId + '-alpha';

  const picker = el('input', { type: 'color', id: controlId, disabled: !editable, 'aria-describedby': describedBy });
  const text = el('input', {
    type: 'text', id: textId, class: 'color-text', disabled: !editable, spellcheck: 'false',
    autocomplete: 'off', 'aria-describedby': describedBy,
  });
  let alpha = null;
  let alphaOut = null;
  let rgb = { r: 0, g: 0, b: 0 };
  let a = 1;
  let lastText = '';

  function paint() {
    if (alpha) {
      alpha.style.setProperty('--alpha-color', 'rgb(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ')');
      alphaOut.textContent = a.toFixed(2);
    }
  }
  function compose() {
    const t = colorText(format, rgb, a, withAlpha, lastText);
    text.value = t;
    paint();
    write(t);
  }
  const settle = () => { if (text.value !== '') write(text.value, { settled: true }); };

  picker.addEventListener('input', () => { rgb = hexToRgb(picker.value); compose(); });
  picker.addEventListener('change', settle);
  const typed = textField(text, (value) => { if (value.trim() !== '') write(value.trim(), { settled: true }); });

  const parts = [
    el('div', { class: 'color-pick' }, picker),
    el('div', { class: 'field' }, fieldLabel(textId, format.toUpperCase()), text),
  ];
  if (withAlpha) {
    alpha = el('input', { type: 'range', id: alphaId, class: 'alpha', min: 0, max: 1, step: 0.01, disabled: !editable });
    alphaOut = el('output', { for: alphaId, class: 'alpha-value' });
    alpha.addEventListener('input', () => { a = Number(alpha.value); compose(); });
    keyedChanges(alpha, settle);
    parts.push(el('div', { class: 'field alpha-field' }, fieldLabel(alphaId, 'Alpha'),
      el('div', { class: 'alpha-row' }, alpha, alphaOut)));
  }

  return {
    root: el('div', { class: 'control color' }, ...parts),
    set(value, w) {
      const data = (w && w.render_data && w.render_data.color_picker) || {};
      const parsed = data.parsed_color;
      lastText = typeof value === 'string' ? value : '';
      text.value = lastText;
      if (parsed && typeof parsed.r === 'number') {
        rgb = { r: parsed.r, g: parsed.g, b: parsed.b };
        a = typeof parsed.a === 'number' ? clamp01(parsed.a) : 1;
      }
      picker.value = rgbToHex(rgb);
      if (alpha) alpha.value = String(a);
      paint();
    },
    editing: typed.editing,
  };
}
