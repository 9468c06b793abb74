// Numbers the user types into a slider's box, and how a typed number fits
// the slider: its step, whether it is whole, its range (plain code: no DOM).

// The number in a typed text, or null when the text is not one number.
// A decimal comma is the decimal point ("1,25" is 1.25, never 125): the page
// knows no thousands separators, so a text with two separators is no number.
export function parseTyped(text) {
  const t = String(text ?? '').trim().replace(/^\u2212/, '-');
  if ((t.match(/[.,]/g) || []).length > 1) return null;
  const plain = t.replace(',', '.');
  if (!/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(plain)) return null;
  const n = Number(plain);
  return Number.isFinite(n) ? n : null;
}

function decimalsOf(step) {
  const text = String(step);
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

// The slider's scale from its render data: { min, max, step, integer, precision }
// with step null when any value goes.
export function sliderScale(rd) {
  const integer = Boolean(rd.is_integer);
  const step = typeof rd.step === 'number' && rd.step > 0 ? rd.step : (integer ? 1 : null);
  const precision = integer ? 0 : (Number.isInteger(rd.precision) ? rd.precision : (step ? decimalsOf(step) : 6));
  return {
    min: typeof rd.min === 'number' ? rd.min : -Infinity,
    max: typeof rd.max === 'number' ? rd.max : Infinity,
    step, integer, precision,
  };
}

// A number as the slider shows it, with the scale's decimals.
export function formatNumber(n, scale) {
  return typeof n === 'number' && Number.isFinite(n) ? n.toFixed(scale.precision) : String(n ?? '');
}

// The value a typed number stands for on the scale, and why it differs when
// it does: { value, note } with note '' when the number is taken as typed,
// else e.g. "13.37 → 13.5, the step is 0.5". Steps count from the minimum,
// as the range input's own do. A number outside the range stays outside:
// the server refuses it and says why, and nothing is written.
export function fitTyped(n, scale, typed = String(n)) {
  const round = (x) => Number(x.toFixed(scale.precision));
  let value = n;
  let reason = '';
  if (scale.integer) {
    value = Math.round(n);
    reason = 'whole numbers only';
  } else if (scale.step) {
    const base = Number.isFinite(scale.min) ? scale.min : 0;
    value = round(base + Math.round((n - base) / scale.step) * scale.step);
    reason = 'the step is ' + scale.step;
  } else {
    value = round(n);
    reason = scale.precision + ' decimal places';
  }
  if (value === n) return { value, note: '' };
  return { value, note: String(typed).trim() + ' → ' + formatNumber(value, scale) + ', ' + reason };
}

// How many characters the slider's box must show: its longest value.
export function widestValue(scale, ...values) {
  const texts = [scale.min, scale.max, ...values]
    .filter((n) => typeof n === 'number' && Number.isFinite(n))
    .map((n) => formatNumber(n, scale));
  return Math.max(2, ...texts.map((t) => t.length));
}
