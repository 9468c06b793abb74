// The settings in sections: the categories of WezTerm's reference in the
// order a user meets them, categories the page does not know after them by
// name, "Other" last; within a section the file's order.
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { groupBySection } from '../../web/nav/sections.js';

const KNOWN = ['Fonts', 'Colours', 'Window', 'Cursor', 'Tab bar', 'Scrollback', 'Input', 'Mouse', 'Bell',
  'Rendering', 'Launching', 'Multiplexing', 'Updates'];

// Widgets named by their position in the file; `category` as given.
const widgets = (...categories) => categories.map((category, at) => ({ id: 'w' + at, category }));

// The sections as "name: ids".
const shape = (groups) => groups.map((g) => g.name + ': ' + g.widgets.map((w) => w.id).join(' '));

const cases = [
  { name: 'nothing', categories: [], sections: [] },
  {
    name: 'the fixed order, whatever the file\'s',
    categories: ['Updates', 'Tab bar', 'Fonts', 'Colours', 'Window'],
    sections: ['Fonts: w2', 'Colours: w3', 'Window: w4', 'Tab bar: w1', 'Updates: w0'],
  },
  {
    name: 'each section keeps the file\'s order',
    categories: ['Colours', 'Fonts', 'Colours', 'Fonts', 'Colours'],
    sections: ['Fonts: w1 w3', 'Colours: w0 w2 w4'],
  },
  {
    name: 'unknown categories after the known ones, by name; "Other" last',
    categories: ['Other', 'Zebra', 'Fonts', 'Accessibility', 'Updates', 'Zebra'],
    sections: ['Fonts: w2', 'Updates: w4', 'Accessibility: w3', 'Zebra: w1 w5', 'Other: w0'],
  },
  {
    name: 'no category, an empty one or one not a string is "Other"',
    categories: [undefined, null, '', '   ', 42, 'Fonts', 'Other'],
    sections: ['Fonts: w5', 'Other: w0 w1 w2 w3 w4 w6'],
  },
  {
    name: 'a category is the same section with spaces around it',
    categories: ['Fonts', ' Fonts ', 'Tab bar\n'],
    sections: ['Fonts: w0 w1', 'Tab bar: w2'],
  },
  {
    name: 'names differing in case are different unknown sections',
    categories: ['fonts', 'Fonts'],
    sections: ['Fonts: w1', 'fonts: w0'],
  },
  {
    name: 'every known category at once',
    categories: [...KNOWN].reverse(),
    sections: KNOWN.map((name, at) => name + ': w' + (KNOWN.length - 1 - at)),
  },
];

test('widgets are grouped in sections, in a fixed order, "Other" last', () => {
  for (const c of cases) {
    assert.deepEqual(shape(groupBySection(widgets(...c.categories))), c.sections, c.name);
  }
});

test('every widget is in exactly one section, the counts add up and the widgets are the same objects', () => {
  const list = widgets('Fonts', 'Other', 'Mouse', undefined, 'Mouse', 'Bell', 'Custom', 'Fonts', 'Fonts');
  const groups = groupBySection(list);
  assert.deepEqual(groups.map((g) => [g.name, g.widgets.length]),
    [['Fonts', 3], ['Mouse', 2], ['Bell', 1], ['Custom', 1], ['Other', 2]]);
  const seen = groups.flatMap((g) => g.widgets);
  assert.equal(seen.length, list.length);
  assert.deepEqual(new Set(seen), new Set(list));
  for (const g of groups) assert.ok(g.widgets.every((w) => list.includes(w)), g.name);
});

// The reference the server takes its categories from: a category the page
// does not place would fall among the unknown ones, after "Updates".
test('every category of WezTerm\'s reference has its place in the fixed order', () => {
  const reference = JSON.parse(readFileSync(new URL('../../data/wezterm-settings.json', import.meta.url), 'utf8'));
  const categories = new Set(Object.values(reference.settings).map((s) => s.category).filter(Boolean));
  assert.ok(categories.size > 5, 'the reference lists its categories');
  const order = groupBySection([...categories].map((category) => ({ category }))).map((g) => g.name);
  const expected = [...KNOWN, 'Other'].filter((name) => categories.has(name));
  assert.deepEqual(order, expected);
});
