// Which card a problem of the scan is shown on, and when the page says that
// WezTerm cannot load the file. The widgets and problems are as
// `dialsmith inspect` reports them for a file like this one:
//
//    4  -- @ui:slider(min=8, max=32, step=1) type=int
//    5  config.font_size = 13
//    6  -- @ui:select(options="A, B") type=string
//    7  config.color_scheme = "A"
//    8  -- @ui:color_picker(format="hex") type=color
//    9  config.colors = { background = "#zzzzzz" }
//   10  -- @ui:toggle()
//   11  config.enable_tab_bar = true
//   ...
//   20  config.font_size = "big"
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cannotLoad, widgetOf } from '../../web/cards/problems.js';

const widgets = [
  { id: 'widget-font-size', key: 'config.font_size', setting: 'font_size', line: 5, decorator_line: 4 },
  { id: 'widget-color-scheme', key: 'config.color_scheme', setting: 'color_scheme', line: 7, decorator_line: 6 },
  { id: 'widget-tab-bar', key: 'config.enable_tab_bar', setting: 'enable_tab_bar', line: 11, decorator_line: 10 },
  // A table-style file writes the setting's name as its key.
  { id: 'widget-scroll-bar', key: 'enable_scroll_bar', setting: 'enable_scroll_bar', line: 30, decorator_line: 29 },
];

const cases = [
  // By line: the setting's own line or its decorator's.
  { name: 'a WezTerm finding on the setting\'s line', widget: 'widget-color-scheme',
    problem: { line: 7, kind: 'wezterm_warning', key: 'color_scheme', decorator: null, message: 'no scheme "A"' } },
  { name: 'a problem on the decorator\'s line', widget: 'widget-font-size',
    problem: { line: 4, kind: 'decorator_failed', key: null, decorator: '-- @ui:slider(min=8', message: 'x' } },
  { name: 'the line wins over another widget\'s key', widget: 'widget-tab-bar',
    problem: { line: 11, kind: 'wezterm_error', key: 'font_size', decorator: null, message: 'x' } },
  // By key, when no widget is on the problem's line.
  { name: 'a widget that failed, by its key as written', widget: 'widget-font-size',
    problem: { line: 99, kind: 'widget_failed', key: 'config.font_size', decorator: '-- @ui:slider()', message: 'x' } },
  { name: 'no line, the key as written', widget: 'widget-tab-bar',
    problem: { line: 0, kind: 'widget_failed', key: 'config.enable_tab_bar', decorator: null, message: 'x' } },
  { name: 'a table-style key, which is also the setting\'s name', widget: 'widget-scroll-bar',
    problem: { line: 0, kind: 'wezterm_error', key: 'enable_scroll_bar', decorator: null, message: 'x' } },
  // Nothing to show it on: the list above the cards only.
  { name: 'a line and a key no widget has', widget: null,
    problem: { line: 9, kind: 'widget_failed', key: 'config.colors', decorator: '-- @ui:color_picker', message: 'x' } },
  { name: 'a finding about a setting no widget sets', widget: null,
    problem: { line: 9, kind: 'wezterm_error', key: 'colors.background', decorator: null, message: 'x' } },
  { name: 'a line of no widget, no key', widget: null,
    problem: { line: 2, kind: 'decorator_orphaned', key: null, decorator: '-- @ui:toggle()', message: 'x' } },
  { name: 'no line, no key', widget: null,
    problem: { line: 0, kind: 'wezterm_error', key: null, decorator: null, message: 'WezTerm cannot load this file' } },
  { name: 'a problem with nothing but its message', widget: null, problem: { message: 'x' } },
];

test('a problem is shown on the card of the widget on its line, else of its key', () => {
  for (const c of cases) {
    const found = widgetOf(c.problem, widgets);
    assert.equal(found ? found.id : found, c.widget, c.name);
  }
  assert.equal(widgetOf({ line: 5, key: 'config.font_size' }, []), null, 'no widgets at all');
});

// A WezTerm finding names the setting (its path, as the reference does), not
// the key as written: a finding about the setting on another line, such as
// the file setting it again below the tuned part, belongs on that card too.
test('a WezTerm finding about a widget\'s setting on another line is shown on that widget\'s card', () => {
  const problem = { line: 20, kind: 'wezterm_error', key: 'font_size', decorator: null,
    message: 'font_size takes a number, not the string "big"' };
  const found = widgetOf(problem, widgets);
  assert.equal(found && found.id, 'widget-font-size');
});

const LOAD = 'WezTerm cannot load this file: line 7: syntax error near \'<\\226>\'';

const loadCases = [
  { name: 'no problems', problems: [], message: null },
  { name: 'no list at all', problems: undefined, message: null },
  { name: 'null', problems: null, message: null },
  { name: 'the file does not compile', message: LOAD,
    problems: [{ line: 7, kind: 'wezterm_error', key: null, decorator: null, message: LOAD }] },
  { name: 'among other problems, whatever its place', message: LOAD,
    problems: [
      { line: 3, kind: 'wezterm_warning', key: 'font_sizee', message: 'WezTerm has no setting \'font_sizee\'' },
      { line: 4, kind: 'widget_failed', key: 'config.font_size', message: 'out of range' },
      { line: 7, kind: 'wezterm_error', key: null, message: LOAD },
    ] },
  { name: 'the first of two', message: 'WezTerm cannot load this file: line 1: a',
    problems: [
      { kind: 'wezterm_error', message: 'WezTerm cannot load this file: line 1: a' },
      { kind: 'wezterm_error', message: 'WezTerm cannot load this file: line 2: b' },
    ] },
  { name: 'other WezTerm errors: the file loads', message: null,
    problems: [{ line: 9, kind: 'wezterm_error', key: 'enable_tab_bar', message: 'enable_tab_bar takes true or false' }] },
  { name: 'the words in a warning are not WezTerm\'s verdict', message: null,
    problems: [{ line: 1, kind: 'wezterm_warning', message: LOAD }] },
  { name: 'the words in a widget\'s problem are not either', message: null,
    problems: [{ line: 1, kind: 'widget_failed', message: LOAD }] },
  { name: 'the words elsewhere than at the start', message: null,
    problems: [{ kind: 'wezterm_error', message: 'Note: WezTerm cannot load this file' }] },
  { name: 'a message in another case', message: null,
    problems: [{ kind: 'wezterm_error', message: 'wezterm cannot load this file: line 1' }] },
  { name: 'a problem without a message', message: null, problems: [{ kind: 'wezterm_error' }, { kind: 'wezterm_error', message: 7 }] },
];

test('the page says WezTerm cannot load the file only on WezTerm\'s own error saying so', () => {
  for (const c of loadCases) {
    assert.equal(cannotLoad(c.problems), c.message, c.name);
  }
});
