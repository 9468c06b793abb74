// Small helpers on widget values, shared by the write queue and the page
// (plain code: no DOM).

// Whether two widget values are the same (values are JSON: numbers, strings).
export function same(a, b) { return JSON.stringify(a) === JSON.stringify(b); }

// A value as the page shows it in messages: strings quoted, as in the file;
// tables as JSON rather than "[object Object]".
export function showValue(value) {
  if (typeof value === 'string' || (value !== null && typeof value === 'object')) return JSON.stringify(value);
  return String(value);
}
