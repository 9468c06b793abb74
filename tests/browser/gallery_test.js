#!/usr/bin/env node
// The colour scheme gallery and the font chooser in a real browser: search,
// the dark/light filter, virtualisation (a bounded number of tiles for a
// thousand schemes), keyboard picking, the file's own schemes listed first,
// and the exact bytes a pick writes. It also measures the cost of a
// keystroke in the search box and of scrolling (printed, not asserted), and
// refreshes the two screenshots the docs show.
//
//   node gallery_test.js DIALSMITH EXAMPLE_LUA [GALLERY_PNG FONTS_PNG]
//
// The page first serves the example as it is; the file is then replaced by a
// fixture with a scheme of its own, which the page follows.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { session } = require('./harness');

const [dialsmith, example, galleryPng, fontsPng] = process.argv.slice(2).map((a) => a && path.resolve(a));
if (!dialsmith || !example) {
  console.error('usage: gallery_test.js DIALSMITH EXAMPLE_LUA [GALLERY_PNG FONTS_PNG]');
  process.exit(2);
}

const FIXTURE = `-- A configuration with a colour scheme of its own.
local wezterm = require("wezterm")
local config = wezterm.config_builder()

config.color_schemes = {
  ["My Theme"] = {
    background = "#101418",
    foreground = "#d8dee9",
    cursor_bg = "#d8dee9",
    ansi = { "#1b1f24", "#e06c75", "#98c379", "#e5c07b", "#61afef", "#c678dd", "#56b6c2", "#abb2bf" },
    brights = { "#5c6370", "#ef8891", "#b5e08f", "#f0d197", "#86c2f7", "#d79ae8", "#7fd0d9", "#ffffff" },
  },
}

-- <<TUNER-START>>
-- @ui:slider(min=8, max=32, step=1) type=int
config.font_size = 13

-- @ui:font
config.font = wezterm.font("JetBrains Mono", { weight = "Medium" })

-- @ui:color_scheme
config.color_scheme = "Tokyo Night"

-- @ui:slider(min=0.5, max=1.0, step=0.05)
config.window_background_opacity = 0.95
-- <<TUNER-END>>

return config
`;

const SCHEME_LIST = '.card[data-kind="color_scheme"] [role="listbox"]';
const FONT_LIST = '.card[data-kind="font"] [role="listbox"]';

// The text with exactly one occurrence of `from` replaced by `to`.
function replacedOnce(text, from, to) {
  assert.equal(text.split(from).length, 2, `exactly one ${from}`);
  return text.replace(from, to);
}

// What a listbox shows: its options in the DOM, the active and the selected
// option's names, the headings, the count line.
function listState(page, selector) {
  return page.$eval(selector, (list) => {
    const chooser = list.closest('.chooser');
    const nameOf = (option) => option && option.querySelector('.scheme-name, .font-name').firstChild.textContent;
    const options = [...list.querySelectorAll('[role="option"]')];
    const active = list.getAttribute('aria-activedescendant');
    const selected = options.find((o) => o.getAttribute('aria-selected') === 'true') || null;
    let selectedVisible = false;
    if (selected) {
      const a = list.getBoundingClientRect();
      const b = selected.getBoundingClientRect();
      selectedVisible = b.top >= a.top && b.bottom <= a.bottom;
    }
    return {
      rendered: options.length,
      names: options.map(nameOf),
      active: active ? nameOf(document.getElementById(active)) : null,
      selected: nameOf(selected),
      selectedVisible,
      headings: [...list.querySelectorAll('.vlist-heading')].map((h) => h.textContent),
      count: chooser.querySelector('.chooser-count').textContent,
      open: !chooser.hidden,
      focused: document.activeElement === list,
    };
  });
}

// Waits until no write is on its way and the page shows the file's answer
// (a pick may rebuild the card: element handles are looked up afresh after).
async function settled(s, what, fileIs) {
  await s.until(what, async () => s.readConfig() === fileIs &&
    s.page.$$eval('.card', (cards) => cards.every((c) => !c.classList.contains('is-saving'))));
  await s.sleep(150);
}

// Saves the window with the card of `key` at its top, once the status line
// has faded.
async function screenshot(s, key, file) {
  s.step(`saving ${file}`);
  await s.until('the status line to fade', () => s.page.$eval('#status', (n) => !n.classList.contains('visible')));
  await (await s.card(key)).evaluate((card) => window.scrollTo(0, card.getBoundingClientRect().top + window.scrollY - 70));
  await s.page.mouse.move(5, 5);
  await s.sleep(300);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  await s.page.screenshot({ path: file });
}

// Replaces the served file the way an editor saving it would.
function rewrite(configPath, text) {
  const temporary = configPath + '.saving';
  fs.writeFileSync(temporary, text);
  fs.renameSync(temporary, configPath);
}

session('gallery_test', { dialsmith, config: example }, async (s) => {
  const { page, step, until } = s;
  const catalogue = await page.evaluate(() => fetch('/api/schemes').then((r) => r.json()));
  assert.ok(Array.isArray(catalogue) && catalogue.length > 900, 'the server lists the built-in schemes');

  // --- the example as it is ----------------------------------------------------
  step('the example: every card built, no gallery where there is no scheme widget');
  const exampleKinds = await page.$$eval('.card', (cards) => cards.map((c) => c.dataset.kind));
  const exampleHasScheme = exampleKinds.includes('color_scheme');
  if (exampleHasScheme) {
    await (await page.$('.card[data-kind="color_scheme"] .browse')).click();
    const state = await until('the example\'s gallery', () => listState(page, SCHEME_LIST).then((st) => st.selected && st));
    assert.ok(state.selectedVisible, 'the example\'s current scheme is in view when the gallery opens');
    await page.keyboard.press('Escape');
  }

  // --- a file with a scheme of its own ---------------------------------------------
  step('replacing the file by a fixture with a scheme of its own');
  rewrite(s.configPath, FIXTURE);
  await page.waitForSelector('.card[data-kind="color_scheme"] .browse');
  await page.waitForSelector('.card[data-kind="font"] .browse');

  step('opening the gallery: the current scheme marked and in view, the search box focused');
  const schemeCard = await s.card('config.color_scheme');
  await s.click(await schemeCard.$('.browse'));
  let state = await until('the gallery with its schemes', () =>
    listState(page, SCHEME_LIST).then((st) => st.selected && st.count.startsWith('1002') && st));
  assert.equal(state.selected, 'Tokyo Night');
  assert.ok(state.selectedVisible, 'the current scheme is scrolled into view');
  assert.equal(await schemeCard.$eval('.browse', (b) => b.getAttribute('aria-expanded')), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.type), 'search');
  assert.equal(state.count, '1002 schemes', 'the built-in schemes and the file\'s own');
  assert.ok(state.rendered > 0 && state.rendered <= 120, `a bounded number of tiles in the DOM (${state.rendered})`);
  assert.equal(await page.$$eval('.scheme-tile', (tiles) => tiles.length), state.rendered);

  if (galleryPng) await screenshot(s, 'config.color_scheme', galleryPng);

  step('Home: the file\'s own scheme comes first, under its own heading');
  await page.focus(SCHEME_LIST);
  await page.keyboard.press('Home');
  state = await listState(page, SCHEME_LIST);
  assert.equal(state.active, 'My Theme');
  assert.deepEqual(state.headings.slice(0, 2), ['In this file', 'Built in']);
  assert.equal(state.names[0], 'My Theme');
  assert.deepEqual(await page.$eval(SCHEME_LIST, (list) => {
    const active = document.getElementById(list.getAttribute('aria-activedescendant'));
    return [active.getAttribute('role'), active.getAttribute('aria-posinset'), active.getAttribute('aria-setsize')];
  }), ['option', '1', '1002'], 'the active option is in the DOM and says where it stands in the whole list');

  step('a letter typed on the list goes to the search box');
  await page.keyboard.press('t');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.type, document.activeElement.value]), ['search', 't']);
  await page.keyboard.press('Escape'); // clears the search, the gallery stays open
  state = await listState(page, SCHEME_LIST);
  assert.ok(state.open && state.count === '1002 schemes', 'Escape in a search with text clears it');

  step('searching narrows the tiles, by name and by alias, as you type');
  const search = await schemeCard.$('.chooser-search');
  await search.click();
  await search.type('SOLARIZED');
  state = await listState(page, SCHEME_LIST);
  const solarized = catalogue.filter((c) => [c.name, ...c.aliases].some((n) => n.toLowerCase().includes('solarized')));
  assert.equal(state.count, `${solarized.length} of 1002 schemes`);
  assert.ok(state.names.length > 0 && state.names.every((n) => solarized.some((c) => c.name === n)),
    'only matching tiles are shown');
  assert.deepEqual(state.headings, ['Built in'], 'no heading over an empty section');

  step('the dark/light filter');
  await s.click(await schemeCard.$('label.segment:nth-of-type(3)'));
  state = await listState(page, SCHEME_LIST);
  const lightSolarized = solarized.filter((c) => !c.dark);
  assert.equal(state.count, `${lightSolarized.length} of 1002 schemes`);
  assert.ok(state.names.every((n) => lightSolarized.some((c) => c.name === n)), 'only light schemes');
  await s.click(await schemeCard.$('label.segment:nth-of-type(1)'));

  // An alias found nowhere in any name.
  const aliased = catalogue.find((c) => c.aliases.some((a) => !catalogue.some((d) => d.name.toLowerCase().includes(a.toLowerCase()))));
  if (aliased) {
    const alias = aliased.aliases.find((a) => !catalogue.some((d) => d.name.toLowerCase().includes(a.toLowerCase())));
    await search.click({ clickCount: 3 });
    await search.type(alias.toLowerCase());
    state = await listState(page, SCHEME_LIST);
    assert.ok(state.names.includes(aliased.name), `searching the alias "${alias}" finds ${aliased.name}`);
  }

  step('measuring a keystroke in the search box and scrolling the whole list');
  const keystrokes = await page.evaluate(async (selector) => {
    const input = document.querySelector(selector);
    const times = [];
    const word = 'gruvbox dark';
    for (let round = 0; round < 3; round += 1) {
      for (let i = 0; i <= word.length; i += 1) {
        const text = i === word.length ? '' : word.slice(0, i + 1);
        const start = performance.now();
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        times.push(performance.now() - start);
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
    }
    times.sort((a, b) => a - b);
    return { count: times.length, median: times[times.length >> 1], max: times[times.length - 1] };
  }, '.card[data-kind="color_scheme"] .chooser-search');
  const scrolling = await page.evaluate(async (selector) => {
    const list = document.querySelector(selector);
    // What a frame costs here with nothing changing, for comparison.
    const idle = [];
    let before = performance.now();
    for (let i = 0; i < 30; i += 1) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const now = performance.now();
      idle.push(now - before);
      before = now;
    }
    idle.sort((a, b) => a - b);
    const long = [];
    const observer = new PerformanceObserver((entries) => { for (const e of entries.getEntries()) long.push(e.duration); });
    // The list renders in an animation frame callback: each one is timed.
    const renders = [];
    const original = window.requestAnimationFrame;
    const nextFrame = () => new Promise((resolve) => original(resolve));
    window.requestAnimationFrame = (callback) => original((time) => {
      const start = performance.now();
      callback(time);
      renders.push(performance.now() - start);
    });
    observer.observe({ type: 'longtask' });
    const frames = [];
    let last = performance.now();
    let maxTiles = 0;
    list.scrollTop = 0;
    while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      list.scrollTop += 350;
      await nextFrame();
      const now = performance.now();
      frames.push(now - last);
      last = now;
      maxTiles = Math.max(maxTiles, list.querySelectorAll('[role="option"]').length);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    observer.disconnect();
    window.requestAnimationFrame = original;
    frames.sort((a, b) => a - b);
    renders.sort((a, b) => a - b);
    return {
      idleFrame: idle[idle.length >> 1],
      renders: renders.length, medianRender: renders[renders.length >> 1], maxRender: renders[renders.length - 1],
      frames: frames.length, medianFrame: frames[frames.length >> 1], maxFrame: frames[frames.length - 1],
      longTasks: long.length, longest: long.length ? Math.max(...long) : 0, maxTiles,
    };
  }, SCHEME_LIST);
  const ms = (x) => x.toFixed(2) + ' ms';
  step(`search keystroke (filter + render, ${keystrokes.count} keystrokes): median ${ms(keystrokes.median)}, ` +
       `max ${ms(keystrokes.max)}`);
  step(`scrolling the whole list: ${scrolling.renders} renders, median ${ms(scrolling.medianRender)}, ` +
       `max ${ms(scrolling.maxRender)}`);
  step(`scrolling the whole list (${scrolling.frames} frames): median frame ${ms(scrolling.medianFrame)}, ` +
       `max frame ${ms(scrolling.maxFrame)}, long tasks ${scrolling.longTasks} (longest ${ms(scrolling.longest)}), ` +
       `at most ${scrolling.maxTiles} tiles in the DOM; an idle frame takes ${ms(scrolling.idleFrame)} (median) on this machine now`);
  assert.ok(scrolling.maxTiles <= 120, 'scrolling keeps the number of tiles bounded');

  step('arrow keys and Enter pick a scheme; the file changes by that literal only');
  const builtins = catalogue.filter((c) => c.name !== 'My Theme');
  await page.focus(SCHEME_LIST);
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');   // over the "Built in" heading, same column
  await page.keyboard.press('ArrowRight');
  state = await listState(page, SCHEME_LIST);
  assert.equal(state.active, builtins[1].name);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowDown');
  state = await listState(page, SCHEME_LIST);
  const columns = await page.$$eval(`${SCHEME_LIST} .vlist-row`, (rows) => Math.max(...rows.map((r) => r.children.length)));
  assert.equal(state.active, builtins[columns].name, 'ArrowDown keeps the column');
  await page.keyboard.press('Enter');
  const picked = builtins[columns].name;
  const expected = replacedOnce(FIXTURE, 'config.color_scheme = "Tokyo Night"', `config.color_scheme = ${JSON.stringify(picked)}`);
  await settled(s, `the file to hold ${picked}`, expected);
  state = await until('the pick marked', () => listState(page, SCHEME_LIST).then((st) => st.selected === picked && st));
  assert.ok(state.open, 'the gallery stays open after a pick');
  assert.equal(await page.$eval('.card[data-kind="color_scheme"] .scheme-input', (input) => input.value), picked);

  step('End, PageUp and PageDown, ArrowUp over a heading, then a click on the file\'s own scheme');
  await page.focus(SCHEME_LIST);
  await page.keyboard.press('End');
  state = await listState(page, SCHEME_LIST);
  assert.equal(state.active, builtins[builtins.length - 1].name);
  await page.keyboard.press('PageUp');
  assert.notEqual((await listState(page, SCHEME_LIST)).active, state.active, 'PageUp moves up');
  await page.keyboard.press('PageDown');
  await page.keyboard.press('PageDown');
  state = await listState(page, SCHEME_LIST);
  const lastRow = builtins.length - ((builtins.length % columns) || columns);
  assert.ok(builtins.findIndex((c) => c.name === state.active) >= lastRow, 'PageDown stops at the last row');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  assert.equal((await listState(page, SCHEME_LIST)).active, 'My Theme', 'ArrowUp goes over the heading back');
  await page.keyboard.press('ArrowUp');
  assert.equal((await listState(page, SCHEME_LIST)).active, 'My Theme', 'ArrowUp stops at the first row');
  await page.keyboard.press('Home');
  await s.click(await page.$(`${SCHEME_LIST} [role="option"]`));
  await settled(s, 'the file to hold My Theme',
    replacedOnce(FIXTURE, 'config.color_scheme = "Tokyo Night"', 'config.color_scheme = "My Theme"'));
  state = await until('My Theme marked current', () => listState(page, SCHEME_LIST).then((st) => st.selected === 'My Theme' && st));
  assert.ok(state.selectedVisible);

  step('Escape closes the gallery and gives the focus back to its button');
  await page.focus(SCHEME_LIST);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('browse')), true);
  assert.equal((await listState(page, SCHEME_LIST)).open, false);

  // --- fonts --------------------------------------------------------------------------
  step('the font card: the file\'s weight beside the family, a family missing here said so');
  let fontCard = await s.card('config.font');
  assert.equal(await fontCard.$eval('.font-attributes', (n) => n.textContent), 'Medium');
  await until('the note that JetBrains Mono is missing', () =>
    fontCard.$eval('.font-missing', (n) => /not installed on this machine/i.test(n.textContent)));

  step('the font chooser lists the installed families in their own faces, monospaced first');
  await s.click(await fontCard.$('.browse'));
  state = await until('the font list', () => listState(page, FONT_LIST).then((st) => st.rendered > 0 && st));
  assert.equal(state.headings[0], 'Monospaced');
  assert.ok(state.names.includes('DejaVu Sans Mono'));
  assert.ok(state.names.indexOf('DejaVu Sans Mono') < state.names.indexOf('DejaVu Sans'), 'monospaced first');
  assert.equal(state.selected, null, 'no installed family is marked current for a missing one');
  const face = await page.$$eval(`${FONT_LIST} .font-name`, (names) =>
    names.find((n) => n.textContent === 'DejaVu Sans Mono').style.fontFamily);
  assert.match(face, /^"DejaVu Sans Mono"/);

  step('searching and picking a family with the keyboard writes it into wezterm.font(...)');
  await page.keyboard.type('dejavu sans mono');
  state = await listState(page, FONT_LIST);
  assert.deepEqual(state.names, ['DejaVu Sans Mono']);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  const withMono = replacedOnce(FIXTURE, 'wezterm.font("JetBrains Mono",', 'wezterm.font("DejaVu Sans Mono",')
    .replace('config.color_scheme = "Tokyo Night"', 'config.color_scheme = "My Theme"');
  await settled(s, 'the file to hold DejaVu Sans Mono', withMono);
  fontCard = await s.card('config.font');
  await until('the missing note gone', () => fontCard.$eval('.font-missing', (n) => n.textContent === ''));
  state = await until('the family marked', () => listState(page, FONT_LIST).then((st) => st.selected === 'DejaVu Sans Mono' && st));

  if (fontsPng) {
    await (await fontCard.$('.chooser-search')).click({ clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.focus(FONT_LIST);
    await screenshot(s, 'config.font', fontsPng);
  }

  step('a family typed that is not installed here is written, and said to be missing');
  const fontInput = await fontCard.$('.font-input');
  await fontInput.click({ clickCount: 3 });
  await fontInput.type('Fira Code');
  await fontInput.press('Enter');
  await settled(s, 'the file to hold Fira Code',
    withMono.replace('wezterm.font("DejaVu Sans Mono",', 'wezterm.font("Fira Code",'));
  fontCard = await s.card('config.font');
  await until('the missing note', () => fontCard.$eval('.font-missing', (n) => n.textContent !== ''));

  // --- looks: dark, narrow ----------------------------------------------------------------------
  step('dark and narrow screenshots to /tmp');
  for (const [scheme, size, file] of [['dark', { width: 1200, height: 900 }, '/tmp/gallery-dark.png'],
    ['light', { width: 390, height: 844 }, '/tmp/gallery-narrow.png'],
    ['dark', { width: 390, height: 844 }, '/tmp/fonts-narrow-dark.png']]) {
    const other = await s.newPage({ colorScheme: scheme, size });
    if (size.width < 400) await other.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme },
      { name: 'prefers-reduced-motion', value: 'reduce' }]);
    await other.goto(s.address, { waitUntil: 'load' });
    await other.waitForSelector('.card[data-kind="color_scheme"] .browse');
    const kindName = file.includes('fonts') ? 'font' : 'color_scheme';
    const button = await other.$(`.card[data-kind="${kindName}"] .browse`);
    await s.click(button);
    await until('the list', () => other.$eval(`.card[data-kind="${kindName}"] [role="listbox"]`,
      (l) => l.querySelectorAll('[role="option"]').length > 0));
    await other.$eval(`.card[data-kind="${kindName}"]`, (card) => window.scrollTo(0, card.getBoundingClientRect().top + window.scrollY - 70));
    await other.screenshot({ path: file });
    if (size.width < 400 && kindName === 'color_scheme') {
      // The page's reduced-motion rule shortens every transition to (almost) nothing.
      const duration = await other.$eval('.scheme-tile', (tile) => getComputedStyle(tile).transitionDuration);
      assert.ok(duration.split(',').every((d) => parseFloat(d) < 0.001), `no moving tiles with reduced motion (${duration})`);
    }
    const narrowOverflow = await other.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    assert.equal(narrowOverflow, false, `no sideways scrolling at ${size.width} px`);
    assert.deepEqual(await s.cspViolations(other), []);
    await other.close();
  }

  assert.deepEqual(s.problems, [], 'no console error, page error or request elsewhere');
  assert.deepEqual(await s.cspViolations(), [], 'no CSP violation');
  if (!exampleHasScheme) step('(the example has no color_scheme widget: its gallery was not opened)');
});
