// The preview's sizes and shapes (font size, line height, padding, cursor,
// font family and weight, opacity) and the settings it paints from: the
// file's values with the page's own laid over them for a while.
//
//   node --test tests/web/preview_metrics_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  cursorStyle, fontFamily, fontPt, fontWeight, lineHeight, MAX_FONT_PT, MIN_FONT_PT, opacity, paddingLength,
} from '../../web/preview/metrics.js';
import { createSettings, flatten, HOLD_MS } from '../../web/preview/settings.js';

test('window_padding sides as CSS lengths', () => {
  const cell = { cellWidth: '1ch', cellHeight: '1lh', pt: 'var(--pt)' };
  const cases = [
    [8, false, 'calc(6 * var(--pt))'],
    [0, true, 'calc(0 * var(--pt))'],
    [2.5, false, 'calc(1.875 * var(--pt))'],
    ['4px', false, 'calc(3 * var(--pt))'],
    [' 4 px ', false, 'calc(3 * var(--pt))'],
    ['12', true, 'calc(9 * var(--pt))'],
    ['1cell', false, 'calc(1 * 1ch)'],
    ['0.5cell', true, 'calc(0.5 * 1lh)'],
    ['.5cell', false, 'calc(0.5 * 1ch)'],
    ['2CELL', false, 'calc(2 * 1ch)'],
    ['3pt', false, 'calc(3 * var(--pt))'],
    ['50%', true, '50%'],
    [-4, false, null],
    ['-1cell', false, null],
    ['1em', false, null],
    ['lots', false, null],
    ['', false, null],
    [null, false, null],
    [true, false, null],
    [Number.NaN, false, null],
  ];
  for (const [value, vertical, want] of cases) {
    assert.equal(paddingLength(value, vertical, cell), want, `${JSON.stringify(value)} ${vertical ? 'top' : 'left'}`);
  }
});

test('font size in points, within the preview\'s range', () => {
  const cases = [
    [12, 12], [9, 9], [13.5, 13.5], ['15', 15],
    [1, MIN_FONT_PT], [72, MAX_FONT_PT],
    [0, null], [-3, null], ['big', null], [null, null], [Infinity, null],
  ];
  for (const [pt, want] of cases) assert.equal(fontPt(pt), want, String(pt));
});

test('line height, opacity', () => {
  const heights = [[1.15, 1.15], ['1.5', 1.5], [0.1, 0.5], [9, 3], [0, null], ['x', null], [undefined, null]];
  for (const [value, want] of heights) assert.equal(lineHeight(value), want, `line_height ${value}`);
  const opacities = [[0.9, 0.9], [0, 0], [1, 1], ['0.25', 0.25], [1.5, 1], [-1, 0], ['clear', null], [null, null]];
  for (const [value, want] of opacities) assert.equal(opacity(value), want, `opacity ${value}`);
});

test('cursor styles', () => {
  const cases = [
    ['SteadyBlock', 'block', false], ['BlinkingBlock', 'block', true],
    ['SteadyUnderline', 'underline', false], ['BlinkingUnderline', 'underline', true],
    ['SteadyBar', 'bar', false], ['BlinkingBar', 'bar', true],
    ['blinkingbar', 'block', false], ['Block', 'block', false], [undefined, 'block', false], [3, 'block', false],
  ];
  for (const [value, shape, blink] of cases) assert.deepEqual(cursorStyle(value), { shape, blink }, String(value));
});

test('font family and weight', () => {
  assert.equal(fontFamily('JetBrains Mono', 'monospace'), '"JetBrains Mono", monospace');
  assert.equal(fontFamily('Odd "Name" \\ Font', 'monospace'), '"Odd \\"Name\\" \\\\ Font", monospace',
    'quotes and backslashes cannot end the name early');
  assert.equal(fontFamily('  ', 'monospace'), null);
  assert.equal(fontFamily(undefined), null);
  const weights = [['Bold', 700], ['DemiBold', 600], ['Medium', 500], ['Extra Light', 200], [450, 450], ['Wide', null], [null, null]];
  for (const [value, want] of weights) assert.equal(fontWeight(value), want, String(value));
});

test('a table value is read field by field', () => {
  const into = flatten('window_padding', { left: 4, right: '1cell', nested: { deep: true } }, new Map());
  assert.deepEqual([...into], [['window_padding.left', 4], ['window_padding.right', '1cell'], ['window_padding.nested.deep', true]]);
  assert.deepEqual([...flatten('colors.ansi', ['#000000'], new Map())], [['colors.ansi', ['#000000']]], 'lists stay whole');
  assert.deepEqual([...flatten('x', null, new Map())], []);
});

test('values set on the page are held until the file agrees or their time is up', () => {
  let clock = 0;
  const settings = createSettings({ now: () => clock });
  const doc = (size, left) => [
    { id: 'font-size', setting: 'font_size', value: size },
    { id: 'left', setting: 'window_padding.left', value: left },
    { id: 'mine', setting: null, value: 'file-only variable' },
  ];
  settings.load(doc(13, 8));
  assert.equal(settings.current().get('font_size'), 13);
  assert.equal(settings.hold('mine', 'x'), null, 'widgets of no WezTerm setting are not followed');
  assert.equal(settings.hold('unknown-id', 1), null);

  assert.equal(settings.hold('font-size', 15), 'font_size');
  assert.equal(settings.current().get('font_size'), 15, 'at once, before the write lands');

  settings.load(doc(14, 8));
  assert.equal(settings.current().get('font_size'), 15, 'an older value landing does not pull it back');

  settings.load(doc(15, 8));
  clock += HOLD_MS * 2;
  assert.equal(settings.current().get('font_size'), 15, 'the file agrees');
  settings.load(doc(16, 8));
  assert.equal(settings.current().get('font_size'), 16, 'once the file agreed, the file leads again');

  settings.hold('left', 30);
  clock += HOLD_MS - 1;
  assert.equal(settings.current().get('window_padding.left'), 30);
  clock += 2;
  assert.equal(settings.current().get('window_padding.left'), 8, 'a refused value goes back to the file\'s');
  assert.equal(settings.widget('font_size').id, 'font-size');
  assert.equal(settings.fileValue('window_padding.left'), 8);
});
