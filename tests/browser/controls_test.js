// How the controls of the tuner page write, type and recover, in headless
// Chromium against `dialsmith serve` on a fixture configuration:
// - a slider dragged for 1.5 s writes at most four times a second, and the
//   value let go reaches the file;
// - arrow keys on a closed select, or through the theme tiles, write once,
//   the choice they stop on; a pick with the mouse writes at once;
// - a typed number that does not fit the step says how it was changed; a
//   decimal comma is a decimal point; Escape puts the text back, unwritten;
// - the number box shows a five-digit value whole in a 390 px window;
// - the switch writes false and true from Space and Enter;
// - a write that meets a changed file says so beside the control, and the
//   next write of that control that lands takes the words back;
// - a value of the file the control cannot take (outside the range, none of
//   the choices, not a boolean) is shown as it is, and a valid one written.
//
//   node tests/browser/controls_test.js <dialsmith> [screenshot folder]
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { session } = require('./harness');

const dialsmith = process.argv[2];
const shots = process.argv[3] || null;
if (!dialsmith) {
  console.error('usage: controls_test.js <dialsmith> [screenshot folder]');
  process.exit(2);
}

const FIXTURE = `-- A configuration with a control of each kind the tests drive.
local wezterm = require("wezterm")
local config = wezterm.config_builder()
config.initial_cols = 120
local ui = {}

-- <<TUNER-START>>
-- @ui:slider(min=8, max=32, step=1, tooltip="Font size in points") type=int
config.font_size = 13

-- @ui:slider(min=0.8, max=2.0, step=0.05)
config.line_height = 1.15

-- @ui:slider(min=6, max=40, step=0.5)
config.cell_width = 13.5

-- @ui:slider(min=0, max=99999, step=1) type=int
config.scrollback_lines = 3500

-- @ui:select(options="Tokyo Night, Dracula (Official), Catppuccin Mocha, Solarized Light (Gogh), Gruvbox Dark") type=string
config.color_scheme = "Tokyo Night"

-- @ui:toggle
config.enable_tab_bar = true

-- @ui:color_picker(format="hex", alpha=false) type=color
config.colors = config.colors or {}
config.colors.background = "#1a1b26"

-- @ui:theme_selector(themes="builtin", filter="all") type=string
ui.tab_bar_theme = "tokyonight"
-- <<TUNER-END>>

return config
`;

// The literal of `key` in the file's text, or null.
function literal(text, key) {
  const match = new RegExp('^' + key.replace(/\./g, '\\.') + ' = (.*)$', 'm').exec(text);
  return match ? match[1] : null;
}

session('controls_test', { dialsmith, config: { name: 'wezterm.lua', text: FIXTURE } }, async (s) => {
  const { page, step, until, sleep } = s;

  // Every write the page asks for: { key, value, version, at }.
  const writes = [];
  page.on('request', (request) => {
    if (request.method() !== 'PUT') return;
    const body = JSON.parse(request.postData() || '{}');
    writes.push({ id: decodeURIComponent(request.url().split('/api/widgets/')[1]), ...body, at: Date.now() });
  });
  const writesOf = (id) => writes.filter((w) => w.id === id);
  const idOf = (card) => card.evaluate((n) => n.dataset.widget);
  const file = (key) => literal(s.readConfig(), key);

  // --- a drag of 1.5 s -------------------------------------------------------
  step('dragging the font size slider for 1.5 s');
  const fontCard = await s.card('config.font_size');
  const fontId = await idOf(fontCard);
  const range = await fontCard.$('input[type="range"]');
  await range.evaluate((n) => n.scrollIntoView({ block: 'center' }));
  const box = await range.boundingBox();
  const thumb = 9;
  const xOf = (value) => box.x + thumb + ((value - 8) / 24) * (box.width - 2 * thumb);
  const y = box.y + box.height / 2;

  // The file's bytes, sampled every 20 ms while the drag goes on.
  let sampling = true;
  const fileChanges = [];
  const sampler = (async () => {
    let last = s.readConfig();
    while (sampling) {
      await sleep(20);
      const now = s.readConfig();
      if (now !== last) { fileChanges.push(Date.now()); last = now; }
    }
  })();

  await page.mouse.move(xOf(13), y);
  await page.mouse.down();
  const dragStart = Date.now();
  // Back and forth across the track as fast as the pointer events go (one
  // every ~20 ms), for 1.5 s, then on to 22.
  const wave = [13, 30, 10, 27];
  for (let elapsed = 0; elapsed < 1500; elapsed = Date.now() - dragStart) {
    const leg = Math.min(wave.length - 2, Math.floor(elapsed / 500));
    const into = (elapsed - leg * 500) / 500;
    await page.mouse.move(xOf(wave[leg] + (wave[leg + 1] - wave[leg]) * Math.min(1, into)), y);
  }
  await page.mouse.move(xOf(22), y, { steps: 3 });
  const dragMs = Date.now() - dragStart;
  await page.mouse.up();
  const releasedAt = Date.now();
  const letGo = await range.evaluate((n) => Number(n.value));
  assert.equal(letGo, 22, 'the drag ends on 22');
  await until('the value let go in the file', () => file('config.font_size') === '22');
  const landedMs = Date.now() - releasedAt;
  await sleep(800);
  sampling = false;
  await sampler;

  const dragWrites = writesOf(fontId);
  // The drag as the page saw it: from the press to the release.
  const seconds = Math.max(1, (releasedAt - dragStart) / 1000);
  step(`${dragWrites.length} writes and ${fileChanges.length} file changes in a ${dragMs} ms drag; ` +
       `the value let go was in the file ${landedMs} ms after release`);
  assert.ok(dragWrites.length >= 3, 'the file follows the drag as it goes');
  // Four a second, the first at once, and the value let go.
  assert.ok(dragWrites.length <= Math.floor(4 * seconds) + 1 + 1, `${dragWrites.length} writes in ${dragMs} ms`);
  assert.ok(fileChanges.length <= dragWrites.length, 'no file change without a write');
  // Windows a little short of a second: the times are those at which this
  // process heard of each request, a few ms off the page's own.
  for (const w of dragWrites) {
    const inSecond = dragWrites.filter((o) => o.at >= w.at && o.at < w.at + 950).length;
    assert.ok(inSecond <= 5, `${inSecond} writes in the second after ${w.at - dragStart} ms`);
  }
  assert.equal(dragWrites.at(-1).value, 22, 'the last write is the value let go');
  assert.equal(await fontCard.$eval('input[type="number"]', (n) => n.value), '22');

  // --- a closed select and the keyboard ----------------------------------------
  step('arrow keys on the closed colour scheme list');
  const schemeCard = await s.card('config.color_scheme');
  const schemeId = await idOf(schemeCard);
  const select = await schemeCard.$('select');
  await select.evaluate((n) => { n.scrollIntoView({ block: 'center' }); n.focus(); });
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await select.evaluate((n) => n.value), 'Solarized Light (Gogh)', 'three steps down the list');
  await until('the option stopped on in the file', () => file('config.color_scheme') === '"Solarized Light (Gogh)"');
  await sleep(1000);
  assert.deepEqual(writesOf(schemeId).map((w) => w.value), ['Solarized Light (Gogh)'],
    'one write, of the option the keys stopped on');

  step('a pick with the mouse writes at once');
  await select.select('Gruvbox Dark');
  await until('the picked option in the file', () => file('config.color_scheme') === '"Gruvbox Dark"');
  assert.deepEqual(writesOf(schemeId).map((w) => w.value), ['Solarized Light (Gogh)', 'Gruvbox Dark']);

  step('arrow keys through the theme tiles');
  const themeCard = await s.card('ui.tab_bar_theme');
  const themeId = await idOf(themeCard);
  const order = await themeCard.$$eval('input[type="radio"]', (radios) => radios.map((r) => r.value));
  const from = order.indexOf('tokyonight');
  const stopOn = order[(from + 2) % order.length];
  await themeCard.$eval('input[type="radio"]:checked', (n) => { n.scrollIntoView({ block: 'center' }); n.focus(); });
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await until('the theme stopped on in the file', () => file('ui.tab_bar_theme') === JSON.stringify(stopOn));
  await sleep(1000);
  assert.deepEqual(writesOf(themeId).map((w) => w.value), [stopOn], 'one write, of the tile the keys stopped on');

  // --- typing numbers ------------------------------------------------------------
  async function typeInto(card, text, key = 'Enter') {
    const number = await card.$('input[type="number"]');
    await number.evaluate((n) => n.scrollIntoView({ block: 'center' }));
    await number.click({ clickCount: 3 });
    await number.type(text);
    if (key) await number.press(key);
    return number;
  }
  const note = (card) => card.$eval('.snap-note', (n) => n.textContent);

  step('a typed number that does not fit the step says so');
  const cellCard = await s.card('config.cell_width');
  await typeInto(cellCard, '13.37');
  await until('13.5 in the file', () => file('config.cell_width') === '13.5');
  assert.equal(await note(cellCard), '13.37 → 13.5, the step is 0.5');
  assert.equal(await cellCard.$eval('input[type="number"]', (n) => n.value), '13.5');
  assert.equal(await cellCard.$eval('input[type="range"]', (n) => n.value), '13.5');
  await typeInto(fontCard, '17.4');
  await until('17 in the file', () => file('config.font_size') === '17');
  assert.equal(await note(fontCard), '17.4 → 17, whole numbers only');
  await range.evaluate((n) => { n.focus(); });
  await page.keyboard.press('ArrowRight');
  await until('18 in the file', () => file('config.font_size') === '18');
  assert.equal(await note(fontCard), '', 'the note goes once the slider moves on');

  step('a decimal comma is a decimal point');
  const lineCard = await s.card('config.line_height');
  const lineId = await idOf(lineCard);
  await typeInto(lineCard, '1,25');
  await until('1.25 in the file', () => file('config.line_height') === '1.25');
  assert.equal(await lineCard.$eval('input[type="number"]', (n) => n.value), '1.25');
  assert.equal(await note(lineCard), '', 'a number that fits says nothing');

  step('Escape puts the typed text back and writes nothing');
  const before = s.readConfig();
  const lineWrites = writesOf(lineId).length;
  const lineBox = await typeInto(lineCard, '1.9', 'Escape');
  assert.equal(await lineBox.evaluate((n) => n.value), '1.25', 'the text from before typing');
  assert.equal(await lineBox.evaluate((n) => document.activeElement === n), true, 'the box keeps the focus');
  await page.keyboard.press('Tab');
  await sleep(600);
  assert.equal(writesOf(lineId).length, lineWrites, 'nothing written, not even when the box loses focus');
  assert.equal(s.readConfig(), before);

  // --- the switch ------------------------------------------------------------------
  step('the switch answers Space and Enter');
  const toggleCard = await s.card('config.enable_tab_bar');
  const toggle = await toggleCard.$('input[role="switch"]');
  await toggle.evaluate((n) => { n.scrollIntoView({ block: 'center' }); n.focus(); });
  await page.keyboard.press('Space');
  await until('false in the file', () => file('config.enable_tab_bar') === 'false');
  await page.keyboard.press('Enter');
  await until('true in the file', () => file('config.enable_tab_bar') === 'true');
  assert.deepEqual(writesOf(await idOf(toggleCard)).map((w) => w.value), [false, true]);

  // --- a write that meets a changed file -----------------------------------------
  step('a write on an old version: told beside the control, taken back by the next write');
  await page.setRequestInterception(true);
  let staleOnce = true;
  const expected409 = [];
  const makeStale = (request) => {
    if (request.isInterceptResolutionHandled()) return;
    if (staleOnce && request.method() === 'PUT' && request.url().includes(encodeURIComponent(lineId))) {
      staleOnce = false;
      const body = JSON.parse(request.postData());
      expected409.push(body.value);
      request.continue({ postData: JSON.stringify({ ...body, version: 'not-the-current-version' }) });
      return;
    }
    request.continue();
  };
  page.on('request', makeStale);
  await typeInto(lineCard, '1.5');
  const staleMessage = await until('the conflict beside the control', () =>
    lineCard.$eval('.message', (n) => n.textContent.trim()));
  assert.match(staleMessage, /changed on disk/);
  if (shots) await lineCard.screenshot({ path: path.join(shots, 'controls-conflict.png') });
  assert.equal(await lineCard.$eval('input[type="number"]', (n) => n.value), '1.25', 'the control shows the file');
  assert.equal(file('config.line_height'), '1.25');
  assert.equal(await page.$eval('#notice', (n) => n.hidden), true, 'no second message elsewhere to contradict it');
  await typeInto(lineCard, '1.6');
  await until('1.6 in the file', () => file('config.line_height') === '1.6');
  await until('the conflict message taken back', async () =>
    (await lineCard.$eval('.message', (n) => n.textContent.trim())) === '');
  page.off('request', makeStale);
  await page.setRequestInterception(false);
  // The browser reports the 409 it was answered as a failed resource.
  const unexpected = s.problems.filter((p) => !/status of 409/.test(p));
  s.problems.length = 0;
  s.problems.push(...unexpected);

  // --- a value of the file outside the range -------------------------------------
  step('a value outside the range is shown as it is');
  const outside = await page.evaluate(async () => {
    const slider = await import('/kinds/slider.js');
    const widget = {
      id: 'probe', key: 'config.font_size', label: 'Font size', kind: 'slider', value: 99,
      value_problem: 'value 99 is outside range [8, 32]',
      render_data: { slider: { min: 8, max: 32, step: 1, is_integer: true, precision: 0 } },
    };
    const written = [];
    const control = slider.build({ widget, controlId: 'probe', describedBy: '', editable: true,
      write: (v) => written.push(v) });
    document.body.append(control.root);
    control.set(99, widget);
    const range = control.root.querySelector('input[type="range"]');
    const number = control.root.querySelector('input[type="number"]');
    const shown = { number: number.value, range: range.value, fill: range.style.getPropertyValue('--fill') };
    control.set('big', widget);
    shown.text = number.placeholder;
    range.value = '20';
    range.dispatchEvent(new Event('input', { bubbles: true }));
    control.root.remove();
    return { ...shown, written };
  });
  assert.deepEqual(outside, { number: '99', range: '32', fill: '100.00%', text: 'big', written: [20] });

  step('a value that is none of the choices, and a switch that is neither on nor off');
  const unknown = await page.evaluate(async () => {
    const select = await import('/kinds/select.js');
    const toggle = await import('/kinds/toggle.js');
    const written = [];
    const build = (module, widget) => {
      const control = module.build({ widget, controlId: 'probe-' + widget.kind, describedBy: '', editable: true,
        write: (v) => written.push(v) });
      document.body.append(control.root);
      control.set(widget.value, widget);
      return control.root;
    };
    const list = build(select, { id: 'a', kind: 'select', value: 'Nord', value_problem: 'not one of the options',
      render_data: { select: { options: ['Tokyo Night', 'Dracula'], allow_custom: false } } });
    const chosen = list.querySelector('select');
    const shown = { list: chosen.selectedOptions[0].textContent, value: chosen.value };
    chosen.value = 'Dracula';
    chosen.dispatchEvent(new Event('change', { bubbles: true }));
    const sw = build(toggle, { id: 'b', kind: 'toggle', value: 'yes', value_problem: 'not a boolean',
      render_data: { toggle: {} } });
    const input = sw.querySelector('input');
    Object.assign(shown, { indeterminate: input.indeterminate, state: sw.querySelector('.toggle-state').textContent });
    input.click();
    list.remove();
    sw.remove();
    return { ...shown, written };
  });
  assert.deepEqual(unknown, { list: 'Nord (not one of the choices)', value: 'Nord', indeterminate: true,
    state: '"yes"', written: ['Dracula', true] });

  // --- narrow and dark -------------------------------------------------------------
  step('a five-digit value whole in a 390 px window');
  for (const scheme of ['light', 'dark']) {
    const narrow = await s.newPage({ colorScheme: scheme, size: { width: 390, height: 844 } });
    await narrow.goto(s.address, { waitUntil: 'load' });
    await narrow.waitForSelector('.card');
    const scrollCard = await s.card('config.scrollback_lines', narrow);
    const fits = await scrollCard.$eval('input[type="number"]', (n) => {
      n.value = '99999';
      const style = getComputedStyle(n);
      const probe = document.createElement('span');
      probe.textContent = n.value;
      probe.style.font = style.font;
      probe.style.fontVariantNumeric = style.fontVariantNumeric;
      probe.style.position = 'absolute';
      document.body.append(probe);
      const text = probe.getBoundingClientRect().width;
      probe.remove();
      const room = n.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return { text, room, overflow: document.documentElement.scrollWidth - window.innerWidth };
    });
    assert.ok(fits.text <= fits.room, `99999 needs ${fits.text} px, the box has ${fits.room}`);
    assert.equal(fits.overflow, 0, 'no sideways scrolling');
    if (shots) {
      await scrollCard.evaluate((n) => n.scrollIntoView({ block: 'start' }));
      await narrow.screenshot({ path: path.join(shots, `controls-390-${scheme}.png`) });
    }
    assert.deepEqual(await s.cspViolations(narrow), []);
    await narrow.close();
  }
  if (shots) {
    await typeInto(cellCard, '20.26');
    await until('20.5 in the file', () => file('config.cell_width') === '20.5');
    await fontCard.evaluate((n) => n.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: path.join(shots, 'controls-1200-light.png') });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await page.screenshot({ path: path.join(shots, 'controls-1200-dark.png') });
  }

  assert.deepEqual(s.problems, [], 'no console error, page error or outside request');
  assert.deepEqual(await s.cspViolations(), []);
  assert.ok(expected409.length === 1);
});
