// The preview's colours: WezTerm's defaults, a scheme over them, `colors.*`
// over the scheme; schemes found by name or alias; colours that cannot be
// painted left out.
//
//   node --test tests/web/preview_palette_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  FALLBACK, findScheme, isTransparent, looksLikeColour, resolvePalette, schemeColours, themeColours,
} from '../../web/preview/palette.js';

// Two catalogue entries as GET /api/schemes gives them.
const DRACULA = {
  name: 'Dracula (Official)', aliases: ['Dracula (base16)'], dark: true,
  background: '#282a36', foreground: '#f8f8f2', cursor_bg: '#f8f8f2', selection_bg: '#44475a',
  ansi: ['#21222c', '#ff5555', '#50fa7b', '#f1fa8c', '#bd93f9', '#ff79c6', '#8be9fd', '#f8f8f2'],
  brights: ['#6272a4', '#ff6e6e', '#69ff94', '#ffffa5', '#d6acff', '#ff92df', '#a4ffff', '#ffffff'],
};
const PLAIN = {
  name: 'Plain', background: '#fafafa', foreground: '#111111',
  ansi: ['#000001', '#000002', '#000003', '#000004', '#000005', '#000006', '#000007', '#000008'],
  brights: ['#100001', '#100002', '#100003', '#100004', '#100005', '#100006', '#100007', '#100008'],
};
// The document's render_data palette of the same scheme: other field names.
const DOC_PALETTE = {
  ansi: DRACULA.ansi, brights: DRACULA.brights, background: '#282a36', foreground: '#f8f8f2',
  cursor: '#f8f8f2', dark: true, selection: 'rgba(26.6% 27.8% 35.2% 50%)',
};

test('the palette: defaults, then the scheme, then colors.*', () => {
  const cases = [
    {
      what: 'nothing known: WezTerm\'s defaults',
      scheme: null, settings: {},
      want: { background: '#000000', foreground: '#b2b2b2', cursor_bg: '#52ad70', ansi1: '#cc5555', bright7: '#ffffff' },
    },
    {
      what: 'scheme only',
      scheme: DRACULA, settings: {},
      want: { background: '#282a36', foreground: '#f8f8f2', cursor_bg: '#f8f8f2', selection_bg: '#44475a', ansi1: '#ff5555', bright7: '#ffffff' },
    },
    {
      what: 'a scheme without cursor colours keeps WezTerm\'s cursor',
      scheme: PLAIN, settings: {},
      want: { background: '#fafafa', cursor_bg: '#52ad70', cursor_fg: '#000000', selection_bg: FALLBACK.selection_bg, ansi1: '#000002' },
    },
    {
      what: 'the document\'s palette names cursor and selection without the suffix',
      scheme: DOC_PALETTE, settings: {},
      want: { background: '#282a36', cursor_bg: '#f8f8f2', selection_bg: 'rgba(26.6% 27.8% 35.2% 50%)' },
    },
    {
      what: 'colors.background wins over the scheme; the rest stays the scheme\'s',
      scheme: DRACULA, settings: { 'colors.background': '#1a1b26' },
      want: { background: '#1a1b26', foreground: '#f8f8f2', ansi1: '#ff5555' },
    },
    {
      what: 'every single colors.* field wins',
      scheme: DRACULA,
      settings: {
        'colors.foreground': '#010101', 'colors.cursor_bg': '#020202', 'colors.cursor_fg': '#030303',
        'colors.cursor_border': '#040404', 'colors.selection_bg': '#050505', 'colors.selection_fg': '#060606',
      },
      want: {
        foreground: '#010101', cursor_bg: '#020202', cursor_fg: '#030303', cursor_border: '#040404',
        selection_bg: '#050505', selection_fg: '#060606', background: '#282a36',
      },
    },
    {
      what: 'colors.ansi as a list, colors.brights one entry (Lua counts from 1)',
      scheme: DRACULA,
      settings: { 'colors.ansi': ['#a00000', '#a11111'], 'colors.brights[8]': '#b77777', 'colors.brights.1': '#b00000' },
      want: { ansi0: '#a00000', ansi1: '#a11111', ansi2: '#50fa7b', bright0: '#b00000', bright7: '#b77777' },
    },
    {
      what: 'colors given as a Map, as the preview holds them',
      scheme: PLAIN, settings: new Map([['colors.foreground', '#abcdef']]),
      want: { foreground: '#abcdef', background: '#fafafa' },
    },
    {
      what: 'what cannot be painted is left out, of the settings and of the scheme',
      scheme: { ...PLAIN, foreground: 'not a colour' },
      settings: { 'colors.background': 'hsl:235 100 50', 'colors.ansi': [42, '#a11111'], 'colors.brights[9]': '#ffffff' },
      want: { background: '#fafafa', foreground: '#b2b2b2', ansi0: '#000001', ansi1: '#a11111', bright7: '#100008' },
    },
    {
      what: 'tab bar colours and the frame',
      scheme: DRACULA,
      settings: {
        'colors.tab_bar.background': '#101018', 'colors.tab_bar.active_tab.bg_color': '#bd93f9',
        'colors.tab_bar.inactive_tab.fg_color': '#777777', 'window_frame.active_titlebar_bg': '#202020',
      },
      want: { tab_background: '#101018', tab_active_bg: '#bd93f9', tab_active_fg: '#c0c0c0', tab_inactive_fg: '#777777', titlebar_bg: '#202020' },
    },
  ];
  for (const c of cases) {
    const p = resolvePalette(c.scheme, c.settings);
    const got = {
      ...p,
      ...Object.fromEntries(p.ansi.map((v, i) => ['ansi' + i, v])),
      ...Object.fromEntries(p.brights.map((v, i) => ['bright' + i, v])),
      ...Object.fromEntries(Object.entries(p.tab_bar).map(([k, v]) => ['tab_' + k, v])),
    };
    for (const [field, value] of Object.entries(c.want)) assert.equal(got[field], value, `${c.what}: ${field}`);
    assert.equal(p.ansi.length, 8, c.what);
    assert.equal(p.brights.length, 8, c.what);
  }
});

test('resolving never changes the defaults or the scheme it was given', () => {
  const scheme = structuredClone(DRACULA);
  resolvePalette(scheme, { 'colors.ansi': ['#123456'], 'colors.tab_bar.background': '#101010' });
  assert.deepEqual(scheme, DRACULA);
  assert.equal(FALLBACK.ansi[0], '#000000');
  assert.equal(FALLBACK.tab_bar.background, '#333333');
});

test('a scheme by name or alias, case and all', () => {
  const catalogue = [PLAIN, DRACULA];
  const cases = [
    ['Dracula (Official)', DRACULA],
    ['Dracula (base16)', DRACULA],
    ['Plain', PLAIN],
    ['plain', null],
    ['No Such Scheme', null],
    ['', null],
    [undefined, null],
  ];
  for (const [name, want] of cases) assert.equal(findScheme(catalogue, name), want, String(name));
  assert.equal(findScheme(null, 'Plain'), null, 'no catalogue yet');
  assert.equal(schemeColours(null), null);
});

test('a theme selector\'s theme as a scheme', () => {
  const theme = {
    name: 'gruvbox-dark', display_name: 'Gruvbox Dark',
    colors: {
      background: '#282828', foreground: '#ebdbb2', cursor: '#ebdbb2', selection: '#504945', black: '#282828',
      red: '#cc241d', green: '#98971a', yellow: '#d79921', blue: '#458588', magenta: '#b16286', cyan: '#689d6a', white: '#a89984',
    },
  };
  const p = resolvePalette(themeColours(theme), { 'colors.foreground': '#ffffff' });
  assert.equal(p.background, '#282828');
  assert.equal(p.foreground, '#ffffff', 'colors.* still wins');
  assert.equal(p.cursor_bg, '#ebdbb2');
  assert.equal(p.selection_bg, '#504945');
  assert.deepEqual(p.ansi, ['#282828', '#cc241d', '#98971a', '#d79921', '#458588', '#b16286', '#689d6a', '#a89984']);
  assert.deepEqual(p.brights, p.ansi, 'eight colours serve as the bright ones too');
  const partial = resolvePalette(themeColours({ colors: { background: '#101010', red: '#ff0000' } }), {});
  assert.equal(partial.background, '#101010');
  assert.deepEqual(partial.ansi, FALLBACK.ansi, 'a theme missing some of the eight keeps the defaults');
  assert.equal(themeColours({ name: 'no colours' }), null);
});

test('transparent colours (selection_fg keeps the text colour)', () => {
  const cases = [
    ['rgba(0,0,0,0)', true], ['rgba(0, 0, 0, 0.0)', true], ['rgba(10% 20% 30% / 0)', true], ['transparent', true],
    ['#00000000', true], ['#0000', true],
    ['rgba(0,0,0,0.5)', false], ['#000000', false], ['#000f', false], ['black', false], ['rgb(0,0,0)', false], [null, false],
  ];
  for (const [text, want] of cases) assert.equal(isTransparent(text), want, String(text));
});

test('what looks like a colour without a browser to ask', () => {
  const cases = [
    ['#abc', true], ['#aabbcc', true], ['#aabbccdd', true], ['rgb(1, 2, 3)', true], ['rgba(1 2 3 / 50%)', true],
    ['hsl(10 20% 30%)', true], ['red', true],
    ['#ab', false], ['#aabbccd', false], ['hsl:235 100 50', false], ['url(x)', false], ['', false], [12, false],
  ];
  for (const [text, want] of cases) assert.equal(looksLikeColour(text), want, String(text));
});
