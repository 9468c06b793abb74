// Which settings a search finds: each word of the query, in any case,
// somewhere in the label, the key as written, WezTerm's setting name, the
// description, the note or the section.
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { matches } from '../../web/nav/search.js';

const fontSize = {
  id: 'widget-font-size', kind: 'slider', key: 'config.font_size', setting: 'font_size', label: 'Font size',
  description: 'Size of the font in points.', tooltip: 'Font size in points', category: 'Fonts', value: 13,
};
const activeTabBg = {
  id: 'widget-active-tab-bg', kind: 'color_picker', key: 'config.colors.tab_bar.active_tab.bg_color',
  setting: 'colors.tab_bar.active_tab.bg_color', label: 'Tab bar › Active tab › Background',
  description: null, tooltip: null, category: 'Tab bar', value: '#2b2042',
};
// A table-style file: the key is written without `config.`; no reference text.
const bare = { id: 'widget-x', kind: 'toggle', key: 'enable_scroll_bar', setting: 'enable_scroll_bar', value: true };

const cases = [
  // Empty queries match everything.
  { widget: fontSize, query: '', match: true },
  { widget: fontSize, query: '   ', match: true },
  { widget: fontSize, query: null, match: true },
  { widget: fontSize, query: undefined, match: true },
  // Label, in any case, any part of a word.
  { widget: fontSize, query: 'font', match: true },
  { widget: fontSize, query: 'FONT SIZE', match: true },
  { widget: fontSize, query: 'siz', match: true },
  { widget: activeTabBg, query: 'active background', match: true },
  { widget: activeTabBg, query: '›', match: true },
  // Every word must be found; order does not matter.
  { widget: fontSize, query: 'size font', match: true },
  { widget: fontSize, query: 'font colour', match: false },
  { widget: fontSize, query: 'font  \t size', match: true },
  // The key as written and WezTerm's name for the setting.
  { widget: fontSize, query: 'config.font_size', match: true },
  { widget: fontSize, query: 'font_size', match: true },
  { widget: activeTabBg, query: 'bg_color', match: true },
  { widget: activeTabBg, query: 'colors.tab_bar', match: true },
  { widget: bare, query: 'scroll_bar', match: true },
  { widget: bare, query: 'config', match: false },
  // The description, the note and the section.
  { widget: fontSize, query: 'points', match: true },
  { widget: fontSize, query: 'fonts', match: true },
  { widget: activeTabBg, query: 'tab bar', match: true },
  // A word does not run across two fields.
  { widget: fontSize, query: 'size\nconfig', match: true },
  { widget: fontSize, query: 'pointsconfig', match: false },
  { widget: fontSize, query: 'sizeconfig', match: false },
  // Neither the value nor the id nor the kind is searched.
  { widget: fontSize, query: '13', match: false },
  { widget: fontSize, query: 'slider', match: false },
  { widget: activeTabBg, query: '2b2042', match: false },
  { widget: activeTabBg, query: 'widget', match: false },
  // Missing fields are not text ("null", "undefined").
  { widget: activeTabBg, query: 'null', match: false },
  { widget: bare, query: 'undefined', match: false },
  // Letters beyond ASCII fold their case too.
  { widget: { label: 'ÉCRAN', key: 'k' }, query: 'écran', match: true },
];

test('a widget matches when every word of the query is in its label, key, setting, description, note or section', () => {
  for (const c of cases) {
    assert.equal(matches(c.widget, c.query), c.match, `${JSON.stringify(c.query)} in ${c.widget.label || c.widget.key}`);
  }
});
