// Typed numbers of the slider's box: what counts as a number (a decimal
// comma is the point, never a thousands separator), how a number is fitted
// to the slider's step, and what the box says when it was changed.
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fitTyped, formatNumber, parseTyped, sliderScale, widestValue } from '../../web/numbers.js';

test('typed texts read as numbers', () => {
  const cases = [
    ['13', 13], [' 13.5 ', 13.5], ['1,25', 1.25], [',5', 0.5], ['1.', 1], ['-2,5', -2.5], ['\u22123', -3],
    ['+4', 4], ['1e2', 100], ['1,5e1', 15],
    ['', null], ['  ', null], ['1,250.5', null], ['1.250,5', null], ['1,2,3', null], ['12a', null],
    ['0x10', null], ['Infinity', null], ['NaN', null], ['1 000', null], ['.', null], ['-', null], ['1e999', null],
  ];
  for (const [text, want] of cases) assert.equal(parseTyped(text), want, JSON.stringify(text));
});

const fontSize = sliderScale({ min: 8, max: 32, step: 1, is_integer: true, precision: 0 });
const lineHeight = sliderScale({ min: 0.8, max: 2, step: 0.05, is_integer: false, precision: 2 });
const half = sliderScale({ min: 6, max: 40, step: 0.5, is_integer: false });
const free = sliderScale({ min: 0, max: 1, is_integer: false, precision: 3 });

test('a typed number is fitted to the step, counted from the minimum, and the box says how', () => {
  const cases = [
    [half, 13.37, '13.37', 13.5, '13.37 → 13.5, the step is 0.5'],
    [half, 13.5, '13.5', 13.5, ''],
    [fontSize, 13.4, '13.4', 13, '13.4 → 13, whole numbers only'],
    [fontSize, 13.5, '13,5', 14, '13,5 → 14, whole numbers only'],
    [fontSize, 14, '14', 14, ''],
    [lineHeight, 1.15, '1.15', 1.15, ''],
    [lineHeight, 1.25, '1,25', 1.25, ''],
    [lineHeight, 1.23, '1.23', 1.25, '1.23 → 1.25, the step is 0.05'],
    [lineHeight, 0.81, '0.81', 0.8, '0.81 → 0.80, the step is 0.05'],
    [free, 0.12345, '0.12345', 0.123, '0.12345 → 0.123, 3 decimal places'],
    // Outside the range: left as typed, for the server to refuse with its reason.
    [fontSize, 99, '99', 99, ''],
    [lineHeight, 0.1, '0.1', 0.1, ''],
  ];
  for (const [scale, n, typed, value, note] of cases) {
    assert.deepEqual(fitTyped(n, scale, typed), { value, note }, typed);
  }
});

test('the scale of a slider: decimals from the precision, else from the step', () => {
  assert.deepEqual(sliderScale({ min: 8, max: 32, step: 1, is_integer: true }),
    { min: 8, max: 32, step: 1, integer: true, precision: 0 });
  assert.equal(sliderScale({ min: 0, max: 1, step: 0.05 }).precision, 2);
  assert.equal(sliderScale({ min: 0, max: 1, step: 0.5, precision: 3 }).precision, 3);
  assert.equal(sliderScale({ min: 0, max: 1 }).step, null, 'any value goes without a step');
  assert.equal(formatNumber(1.2, lineHeight), '1.20');
  assert.equal(formatNumber(13, fontSize), '13');
});

test('the number box is as wide as the longest value it can show', () => {
  assert.equal(widestValue(fontSize), 2);
  assert.equal(widestValue(lineHeight), 4);
  assert.equal(widestValue(sliderScale({ min: -10000, max: 10000, step: 1, is_integer: true })), 6);
  assert.equal(widestValue(sliderScale({ min: 0, max: 65535, step: 0.5 })), 7);
  assert.equal(widestValue(fontSize, 12345), 5, 'a value of the file outside the range widens it');
});
