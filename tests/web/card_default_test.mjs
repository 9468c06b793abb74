// WezTerm's default as the card shows and offers it: the reference gives it
// as Lua text; only a literal the page can write becomes a value, anything
// else (None, nil, a table, a call, a string with escapes the page does not
// read) is shown as written and never offered as "Reset to default".
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseDefault } from '../../web/cards/card.js';

// `value` absent: shown only, not offered.
const cases = [
  // Numbers, as Lua writes them.
  { lua: '12.0', text: '12.0', value: 12 },
  { lua: '0', text: '0', value: 0 },
  { lua: '-1', text: '-1', value: -1 },
  { lua: '-0.5', text: '-0.5', value: -0.5 },
  { lua: '.5', text: '.5', value: 0.5 },
  { lua: '5.', text: '5.', value: 5 },
  { lua: '1e3', text: '1e3', value: 1000 },
  { lua: '2.5E-2', text: '2.5E-2', value: 0.025 },
  { lua: '1e+2', text: '1e+2', value: 100 },
  { lua: '  12.0\n', text: '12.0', value: 12 },
  // Not numbers the page can read: shown, not offered.
  { lua: '0x10', text: '0x10' },
  { lua: '+1', text: '+1' },
  { lua: '1e', text: '1e' },
  { lua: '- 1', text: '- 1' },
  { lua: '1.2.3', text: '1.2.3' },
  { lua: 'math.huge', text: 'math.huge' },
  // Booleans.
  { lua: 'true', text: 'true', value: true },
  { lua: 'false', text: 'false', value: false },
  { lua: 'False', text: 'False' },
  // No literal at all.
  { lua: 'None', text: 'None' },
  { lua: 'nil', text: 'nil' },
  { lua: '{ ... }', text: '{ ... }' },
  { lua: '{}', text: '{}' },
  { lua: 'wezterm.font("JetBrains Mono")', text: 'wezterm.font("JetBrains Mono")' },
  // Quoted strings: shown without their quotes, written as the string.
  { lua: '"SteadyBlock"', text: 'SteadyBlock', value: 'SteadyBlock' },
  { lua: '"#000000"', text: '#000000', value: '#000000' },
  { lua: "'x'", text: 'x', value: 'x' },
  { lua: '""', text: '""', value: '' },
  { lua: "''", text: '""', value: '' },
  { lua: '" X "', text: ' X ', value: ' X ' },
  { lua: '"12"', text: '12', value: '12' },
  { lua: '"true"', text: 'true', value: 'true' },
  { lua: "'say \"hi\"'", text: 'say "hi"', value: 'say "hi"' },
  { lua: '"it\'s"', text: "it's", value: "it's" },
  // The escapes the page reads: a quote or a backslash.
  { lua: '"a\\"b"', text: 'a"b', value: 'a"b' },
  { lua: "'it\\'s'", text: "it's", value: "it's" },
  { lua: '"C:\\\\Users"', text: 'C:\\Users', value: 'C:\\Users' },
  { lua: '"\\\\"', text: '\\', value: '\\' },
  { lua: '"\\"\\\\\\""', text: '"\\"', value: '"\\"' },
  // Other escapes would be read wrongly: shown as written, not offered.
  { lua: '"a\\nb"', text: '"a\\nb"' },
  { lua: '"tab\\there"', text: '"tab\\there"' },
  { lua: '"\\65"', text: '"\\65"' },
  { lua: '"\\u{48}"', text: '"\\u{48}"' },
  // Not one string: an unfinished one, two joined, mixed quotes, a long string.
  { lua: '"abc', text: '"abc' },
  { lua: '"\\"', text: '"\\"' },
  { lua: '"a" .. "b"', text: '"a" .. "b"' },
  { lua: '"a"b"', text: '"a"b"' },
  { lua: '"x\'', text: '"x\'' },
  { lua: '[[x]]', text: '[[x]]' },
  { lua: '"line\nbreak"', text: '"line\nbreak"' },
];

test('a default in Lua text is shown, and offered only when it is a literal the page can write', () => {
  for (const c of cases) {
    const expected = 'value' in c ? { text: c.text, value: c.value } : { text: c.text };
    assert.deepEqual(parseDefault(c.lua), expected, JSON.stringify(c.lua));
  }
});

test('no default: nothing is shown', () => {
  for (const lua of [null, undefined, '', '   ', '\n', 12, true, {}]) {
    assert.equal(parseDefault(lua), null, JSON.stringify(lua) ?? String(lua));
  }
});

test('a default offered is one the page writes as it is: its JSON reads back the same', () => {
  for (const c of cases.filter((k) => 'value' in k)) {
    const { value } = parseDefault(c.lua);
    assert.deepEqual(JSON.parse(JSON.stringify(value)), value, JSON.stringify(c.lua));
  }
});
