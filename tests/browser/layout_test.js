#!/usr/bin/env node
// The page's structure in a real browser: sections and their navigation, the
// search, the help and defaults on cards, the problems and the banner of a
// file WezTerm cannot load, and an accessibility scan (axe-core) of the light,
// dark and narrow layouts.
//
//   node layout_test.js DIALSMITH EXAMPLE_LUA [DOCS_DIR]
//
// With DOCS_DIR it saves the README's dark and narrow screenshots there.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { session } = require('./harness');

const [program, example, docsDir] = process.argv.slice(2);
if (!program || !example) {
  console.error('usage: layout_test.js DIALSMITH EXAMPLE_LUA [DOCS_DIR]');
  process.exit(2);
}
// The server runs in the copy's folder: a relative path must not change meaning.
const dialsmith = path.resolve(program);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const reference = JSON.parse(fs.readFileSync(path.join(__dirname, '../../data/wezterm-settings.json'), 'utf8'));

// A realistic `return { ... }` configuration: every top-level boolean of
// WezTerm's reference as a switch (the opposite of its default, so each card
// offers WezTerm's default), plus a few that WezTerm complains about.
function bigConfig() {
  const lines = ['local wezterm = require("wezterm")', '', 'return {', '  -- <<TUNER-START>>'];
  const toggles = reference.settings.filter((s) => s.type === 'boolean' && !s.name.includes('.') &&
    typeof s.default === 'boolean');
  for (const s of toggles) lines.push('  -- @ui:toggle', `  ${s.name} = ${!s.default},`);
  lines.push('  -- @ui:slider(min=6, max=40, step=1) type=int', '  font_size = 15,');
  lines.push('  -- @ui:toggle', '  front_end = true,');
  lines.push('  -- @ui:select(options="SteadyBar, BlinkingBar") type=string', '  default_cursor_style = "SteadyBar",');
  lines.push('  -- @ui:slider(min=0, max=100, step=1)', '  not_a_setting_at_all = 3,');
  lines.push('  -- <<TUNER-END>>', '}', '');
  return { text: lines.join('\n'), toggles: toggles.length };
}

// Samples drawn in another colour scheme's own colours (theme tiles, the
// terminal preview) show that scheme as it is; the contrast of the page's
// text is checked everywhere else.
const SPECIMENS = ['.theme-preview', '.term-window', '.scheme-strip', '[data-specimen]'];

// Injected through the DevTools protocol, which the page's CSP does not
// govern (a <script> tag would be refused, rightly).
async function axe(page, what) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async (specimens) => {
    const all = await window.axe.run(document,
      { resultTypes: ['violations'], rules: { 'color-contrast': { enabled: false } } });
    const contrast = await window.axe.run({ include: [document], exclude: specimens.map((s) => [s]) },
      { resultTypes: ['violations'], runOnly: { type: 'rule', values: ['color-contrast'] } });
    return all.violations.concat(contrast.violations).map((v) => `${v.id} (${v.impact}): ${v.help}: ` +
      v.nodes.slice(0, 4).map((n) => n.target.join(' ') +
        (n.failureSummary ? ' [' + n.failureSummary.replace(/\s+/g, ' ') + ']' : '')).join('; '));
  }, SPECIMENS);
  assert.deepEqual(violations, [], `axe finds nothing wrong in the ${what}`);
}

// What the page shows: the cards' keys, and each visible section with its
// heading count and its navigation count.
const shown = (page) => page.evaluate(() => {
  const visible = (n) => n.offsetParent !== null;
  return {
    keys: [...document.querySelectorAll('.card')].filter(visible).map((c) => c.querySelector('.card-key').textContent),
    sections: [...document.querySelectorAll('.settings-section')].filter(visible).map((s) => [
      s.querySelector('.section-title > span').textContent,
      Number.parseInt(s.querySelector('.section-count').textContent, 10),
      s.querySelectorAll('.card:not([hidden])').length]),
    nav: [...document.querySelectorAll('#sections-list li')].filter((li) => !li.hidden).map((li) => [
      li.querySelector('.nav-name').textContent, Number.parseInt(li.querySelector('.nav-count').textContent, 10)]),
    noMatch: !document.getElementById('no-match').hidden,
  };
});

session('layout_test', { dialsmith, config: example }, async (s) => {
  const { page, until, step, sleep, readConfig, configPath } = s;
  // The page scrolls smoothly to what a link goes to; a click waits until it
  // has come to rest, or it may land where the element was a moment ago.
  const atRest = async (p = page) => {
    let last = null;
    await until('the page at rest', async () => {
      const y = await p.evaluate(() => window.scrollY);
      const still = y === last;
      last = y;
      return still;
    });
  };
  const click = async (handle, p = page) => { await atRest(p); await s.click(handle); };
  await until('the event stream', () => page.$eval('#connection', (n) => n.dataset.state === 'live'));
  const home = s.origin + '/';

  // --- structure ---------------------------------------------------------------
  step('checking headings, sections and the navigation');
  const outline = await page.evaluate(() => [...document.querySelectorAll('h1, h2, h3')]
    .filter((h) => h.offsetParent !== null).map((h) => Number(h.tagName[1])));
  assert.equal(outline.filter((level) => level === 1).length, 1, 'one h1');
  assert.equal(outline[0], 1, 'the h1 comes first');
  outline.forEach((level, i) =>
    assert.ok(i === 0 || level <= outline[i - 1] + 1, `no heading level skipped (${outline})`));
  const start = await shown(page);
  assert.deepEqual(start.sections, [['Fonts', 2, 2], ['Colours', 2, 2], ['Other', 1, 1]],
    'sections in their fixed order, "Other" last, with their counts');
  assert.deepEqual(start.nav, [['Fonts', 2], ['Colours', 2], ['Other', 1]], 'the navigation lists each section');
  const help = await (await s.card('config.font_size')).evaluate((c) => ({
    label: c.querySelector('.card-label').textContent,
    description: c.querySelector('.description').textContent,
    default: c.querySelector('.card-default').textContent,
    docs: [c.querySelector('.docs-link').href, c.querySelector('.docs-link').target, c.querySelector('.docs-link').rel],
  }));
  assert.deepEqual(help, {
    label: 'Font size', description: 'Base text size; fractional sizes are fine.', default: 'Default: 12.0',
    docs: ['https://wezterm.org/config/lua/config/font_size.html', '_blank', 'noopener noreferrer'],
  }, 'a card shows the reference\'s label, description, default and documentation');
  assert.equal(await (await s.card('config.colors.background')).$eval('.card-default', (n) => n.textContent),
    'Default: #000000', 'a string default is shown without its Lua quotes');
  assert.equal(await (await s.card('config.color_scheme')).$('.reset-default').then((b) => b.evaluate((n) => n.hidden)),
    true, 'no default to reset to when WezTerm\'s default is not a literal');

  // --- accessibility and screenshots, before anything changes ---------------------
  step('scanning the light layout');
  await axe(page, 'light layout');
  const dark = await s.newPage({ colorScheme: 'dark' });
  await dark.goto(home, { waitUntil: 'load' });
  await dark.waitForSelector('.card');
  step('scanning the dark layout');
  await axe(dark, 'dark layout');
  // The colour swatch keeps a visible ring on a dark card.
  const ring = await dark.$eval('input[type="color"]', (n) => getComputedStyle(n).borderTopColor);
  assert.notEqual(ring, await dark.$eval('.card', (n) => getComputedStyle(n).backgroundColor),
    'the swatch has a ring of its own colour');
  const narrow = await s.newPage({ size: { width: 390, height: 844 } });
  await narrow.goto(home, { waitUntil: 'load' });
  await narrow.waitForSelector('.card');
  step('scanning the narrow layout');
  await axe(narrow, 'narrow layout');
  const narrowLayout = await narrow.evaluate(() => ({
    nav: getComputedStyle(document.getElementById('sections-nav')).display,
    menu: getComputedStyle(document.querySelector('.section-menu')).display,
    overflow: document.documentElement.scrollWidth - window.innerWidth,
  }));
  assert.deepEqual(narrowLayout, { nav: 'none', menu: 'block', overflow: 0 },
    'a narrow window has the section menu instead of the list, and no sideways scrolling');
  const wideLayout = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    return { nav: box('sections-nav').right <= box('main').left, preview: box('main').right <= box('preview').left,
      previewWidth: Math.round(box('preview').width) };
  });
  assert.deepEqual(wideLayout, { nav: true, preview: true, previewWidth: 380 },
    'a wide window has the sections, the settings and the preview side by side');

  for (const width of [820, 1000, 1180]) {
    await page.setViewport({ width, height: 900 });
    const middle = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      return { overflow: document.documentElement.scrollWidth - window.innerWidth,
        nav: getComputedStyle(document.getElementById('sections-nav')).display,
        menu: getComputedStyle(document.querySelector('.section-menu')).display,
        previewBeside: box('main').right <= box('preview').left };
    });
    assert.deepEqual(middle, { overflow: 0, nav: 'none', menu: 'block', previewBeside: true },
      `at ${width} px the preview stays beside the settings and a menu stands for the list of sections`);
  }
  await page.setViewport({ width: 1200, height: 900 });

  if (docsDir) {
    for (const [p, name, fullPage] of [[dark, 'screenshot-dark.png', true], [narrow, 'screenshot-narrow.png', false]]) {
      step(`saving ${name}`);
      await p.bringToFront(); // a page in the background paints nothing
      await p.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
      await sleep(250);
      await p.screenshot({ path: path.join(docsDir, name), fullPage });
    }
  }

  await narrow.bringToFront();
  step('asking for less motion');
  await narrow.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  const motion = await narrow.$eval('.card', (n) => parseFloat(getComputedStyle(n).transitionDuration));
  assert.ok(motion < 0.001, `no transitions when the system asks for less motion (${motion} s)`);

  step('going to a section from the narrow menu');
  await narrow.select('#section-select', 'section-other');
  await until('the "Other" heading focused', () =>
    narrow.evaluate(() => document.activeElement && document.activeElement.id === 'section-other-title'));
  assert.equal(await narrow.$eval('#section-select', (n) => n.value), '', 'the menu goes back to its prompt');
  await dark.close();
  await narrow.close();
  await page.bringToFront();

  // --- a value the decorator refuses (the document's value_problem) -------------------
  step('repairing a value the decorator refuses');
  const before = s.readConfig();
  const outOfRange = before.replace(/config\.font_size = [0-9.]+/, 'config.font_size = 40');
  assert.notEqual(outOfRange, before, 'the example sets the font size');
  fs.writeFileSync(s.configPath, outOfRange);
  const refusedCard = () => s.card('config.font_size');
  await until('the refused value shown on its card', async () => (await refusedCard()).evaluate((c) => {
    const note = c.querySelector('.value-problem');
    return note && !note.hidden && /outside range/.test(note.textContent);
  }));
  const refused = await (await refusedCard()).evaluate((c) => {
    const note = c.querySelector('.value-problem');
    const range = c.querySelector('input[type="range"]');
    return { shown: note.offsetParent !== null, enabled: !range.disabled,
      described: range.getAttribute('aria-describedby').split(' ').includes(note.id),
      number: c.querySelector('input[type="number"]').value };
  });
  assert.deepEqual(refused, { shown: true, enabled: true, described: true, number: '40' },
    'the card keeps its control, shows the file\'s value and says what is wrong with it');
  await axe(page, 'page with a refused value');
  const box = await (await refusedCard()).$('input[type="number"]');
  await box.click({ clickCount: 3 });
  await box.type('20');
  await page.keyboard.press('Enter');
  await until('the repaired value in the file', () => s.readConfig() === outOfRange.replace('config.font_size = 40', 'config.font_size = 20'));
  await until('the refusal gone from the card', async () => (await refusedCard()).evaluate((c) => c.querySelector('.value-problem').hidden));

  // --- the search --------------------------------------------------------------------
  step('searching with the keyboard');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search', '"/" goes to the search box');
  await page.keyboard.type('HEIGHT');
  await until('only the line height card', async () =>
    JSON.stringify((await shown(page)).keys) === JSON.stringify(['config.line_height']));
  assert.deepEqual((await shown(page)).nav, [['Fonts', 1]], 'the navigation counts follow the search');
  assert.equal(await (await s.card('config.line_height')).$eval('.card-label mark', (n) => n.textContent), 'height',
    'the match is marked in the label');
  step('scanning the page with a search active');
  await axe(page, 'light layout with a search');

  const cases = [
    { query: 'colors.background', keys: ['config.colors.background'], why: 'the written key' },
    { query: 'case-sensitive', keys: ['config.color_scheme'], why: 'the description' },
    { query: 'size points', keys: ['config.font_size'], why: 'every word, anywhere' },
    { query: 'Colour', keys: ['config.color_scheme', 'config.colors.background'],
      why: 'the descriptions, in any case' },
    { query: 'zzz', keys: [], why: 'nothing' },
  ];
  for (const { query, keys, why } of cases) {
    await page.$eval('#search', (n, q) => {
      n.value = q;
      n.dispatchEvent(new Event('input', { bubbles: true }));
    }, query);
    const now = await shown(page);
    assert.deepEqual(now.keys, keys, `"${query}" finds by ${why}`);
    assert.equal(now.noMatch, keys.length === 0, `"${query}": the no-match message only when nothing matches`);
    for (const [name, count, cards] of now.sections) assert.equal(count, cards, `the ${name} count is what it shows`);
  }
  assert.match(await page.$eval('#no-match', (n) => n.textContent), /No setting matches “zzz”/,
    'the message names the query');
  await page.focus('#search');
  await page.keyboard.press('Escape');
  const cleared = await page.evaluate(() => ({ value: document.getElementById('search').value,
    focus: document.activeElement.id }));
  assert.deepEqual(cleared, { value: '', focus: 'widgets' }, 'Escape empties the search and leaves it');
  assert.equal((await shown(page)).keys.length, 5, 'every card is back');

  step('typing "/" in a field types it');
  const hex = await (await s.card('config.colors.background')).$('.color-text');
  await hex.focus();
  await page.keyboard.press('End');
  await page.keyboard.press('/');
  assert.equal(await hex.evaluate((n) => [n.value, document.activeElement === n].join()), '#1a1b26/,true',
    'the "/" went into the field');
  await page.keyboard.press('Backspace');
  await page.evaluate(() => document.activeElement.blur());

  // --- WezTerm's default ----------------------------------------------------------------
  step('resetting the font size to WezTerm\'s default');
  const fontCard = await s.card('config.font_size');
  await click(await fontCard.$('.reset-default'));
  await until('the default in the file', () => readConfig().includes('config.font_size = 12\n'));
  await until('the card showing it', () => fontCard.$eval('input[type="number"]', (n) => n.value === '12'));
  // The card shows the value at once; the button and the mark follow the server's answer.
  await until('no reset to the default it has', () => fontCard.$eval('.reset-default', (n) => n.hidden));
  await until('the card marked changed', () => fontCard.$eval('.changed', (n) => !n.hidden));

  step('showing the changed settings only');
  await click(await page.$('#changed-only'));
  assert.equal(await page.$eval('#changed-only', (n) => n.getAttribute('aria-pressed')), 'true',
    'the switch says it is on');
  const onlyChanged = await shown(page);
  assert.deepEqual([onlyChanged.keys, onlyChanged.nav], [['config.font_size'], [['Fonts', 1]]],
    'only the changed card, and the navigation counts it');
  await click(await page.$('#changed-only'));
  assert.equal((await shown(page)).keys.length, 5, 'every card again');

  // --- a file WezTerm cannot load --------------------------------------------------------
  step('breaking the file outside the tuner region');
  const whole = readConfig();
  assert.ok(whole.endsWith('return config\n'));
  fs.writeFileSync(configPath, whole.replace(/return config\n$/, 'return config )\n'));
  await until('the banner', () => page.$eval('#load-error', (n) => !n.hidden));
  const banner = await page.evaluate(() => ({
    title: document.getElementById('load-error-title').textContent,
    text: document.getElementById('load-error-text').textContent,
    first: document.querySelector('#main > :not([hidden])').id,
  }));
  assert.equal(banner.title, 'WezTerm cannot load this file');
  assert.match(banner.text, /^Line \d+: /, 'the banner says where');
  assert.equal(banner.first, 'load-error', 'the banner is the first thing in the settings column');
  const lineOnly = await page.$$eval('#problems-list .problem', (items) => items.map((n) =>
    [n.querySelector('.problem-link') !== null, (n.querySelector('.problem-line') || {}).textContent]));
  assert.deepEqual(lineOnly.length, 1, 'one problem listed');
  assert.match(String(lineOnly[0][1]), /^line \d+$/, 'a problem on no card gives its line');
  assert.equal((await shown(page)).keys.length, 5, 'the controls stay while WezTerm cannot load the file');
  fs.writeFileSync(configPath, whole);
  await until('the banner gone', () => page.$eval('#load-error', (n) => n.hidden));
  assert.equal(await page.$eval('#problems', (n) => n.hidden), true, 'no problems left');

  // --- a large table-style configuration -------------------------------------------------
  step('serving a large table-style configuration');
  const big = bigConfig();
  const total = big.toggles + 4;
  assert.ok(total >= 60, `the large configuration has ${total} settings`);
  fs.writeFileSync(configPath, big.text);
  await until(`${total} cards`, async () => (await page.$$('.card')).length === total);
  const bigView = await shown(page);
  const order = bigView.sections.map(([name]) => name);
  assert.deepEqual(order.slice(0, 2), ['Fonts', 'Window'], 'the known categories first, in their order');
  assert.equal(order[order.length - 1], 'Other', '"Other" last');
  assert.equal(bigView.nav.reduce((sum, [, n]) => sum + n, 0), total, 'the navigation counts every card');

  step('following a section link');
  const target = bigView.sections[Math.floor(bigView.sections.length / 2)][0];
  const link = await page.evaluateHandle((name) => [...document.querySelectorAll('.nav-link')]
    .find((a) => a.querySelector('.nav-name').textContent === name), target);
  await link.click();
  let last = null;
  const headingTop = await until(`the ${target} heading focused, the page at rest`, () => page.evaluate((name) => {
    const h = document.activeElement;
    if (!h || !h.classList.contains('section-title') || h.firstChild.textContent !== name) return null;
    return h.getBoundingClientRect().top;
  }, target).then((top) => {
    // At rest near the top: a smooth scroll may not have begun at the first looks.
    const still = top !== null && top === last && top < 400;
    last = top;
    return still ? top : null;
  }));
  assert.ok(headingTop > 100 && headingTop < 200, `the heading sits just below the sticky bars (${headingTop})`);
  step(`the ${target} heading is ${Math.round(headingTop)} px from the top, below the sticky bars`);
  assert.equal(await page.$eval('.nav-link[aria-current]', (n) => n.querySelector('.nav-name').textContent), target,
    'the navigation marks the section in view');

  step('the problems link to their cards');
  const links = await page.$$eval('#problems-list .problem-link', (as) => as.map((a) => a.textContent));
  assert.ok(links.some((t) => t.startsWith('Front end')), `the front_end problem links to its card (${links})`);
  const frontEnd = await s.card('front_end');
  assert.match(await frontEnd.$eval('.card-problems', (n) => n.textContent), /front_end takes one of its names/,
    'the card shows its problem');
  assert.match(await (await s.card('not_a_setting_at_all')).$eval('.card-problems', (n) => n.textContent),
    /no setting/, 'a warning shows on its card too');
  assert.equal(await frontEnd.$eval('.reset-default', (n) => n.hidden), true,
    'no reset to a default of another type than the control writes');
  assert.deepEqual(await (await s.card('default_cursor_style')).evaluate((c) =>
    [c.querySelector('.card-default').textContent, c.querySelector('.reset-default').hidden]),
  ['Default: SteadyBlock', true], 'no reset to a default that is none of a closed list\'s options');
  await page.$eval('#search', (n) => { n.value = 'tab bar'; n.dispatchEvent(new Event('input', { bubbles: true })); });
  assert.equal(await frontEnd.evaluate((n) => n.hidden), true, 'the search hides the front_end card');
  await click(await page.evaluateHandle(() => [...document.querySelectorAll('.problem-link')]
    .find((a) => a.textContent.startsWith('Front end'))));
  await until('the front_end card shown and focused', () => frontEnd.evaluate((n) =>
    !n.hidden && document.activeElement === n));
  await atRest();
  assert.equal(await page.$eval('#search', (n) => n.value), '', 'the link cleared the search that hid its card');

  step('a switch back to WezTerm\'s default');
  const toggle = reference.settings.find((x) => x.name === 'tab_bar_at_bottom');
  const bottomCard = await s.card('tab_bar_at_bottom');
  await click(await bottomCard.$('.reset-default'));
  await until('the default in the file', () => readConfig().includes(`  tab_bar_at_bottom = ${toggle.default},\n`));
  assert.equal(readConfig(), big.text.replace(`  tab_bar_at_bottom = ${!toggle.default},\n`,
    `  tab_bar_at_bottom = ${toggle.default},\n`), 'only that literal changed');
  step('scanning the large configuration');
  await axe(page, 'large configuration');

  assert.deepEqual(await s.cspViolations(), [], 'no Content-Security-Policy violations');
  assert.deepEqual(s.problems, [], 'no console errors, page errors or outside requests');
});
