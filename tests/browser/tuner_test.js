#!/usr/bin/env node
// The tuner page in a real browser: headless Chromium, driven by
// puppeteer-core, against `dialsmith serve` on a copy of the example.
//
//   node tuner_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_PNG]
//
// Environment: CHROMIUM (default /usr/bin/chromium).
//
// Every wait is bounded; the server and the browser are stopped on every exit
// (see harness.js).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { session, WAIT_MS } = require('./harness');

const [program, example, screenshotPath] = process.argv.slice(2);
if (!program || !example) {
  console.error('usage: tuner_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_PNG]');
  process.exit(2);
}
// The server runs in the copy's folder: a relative path must not change meaning.
const dialsmith = path.resolve(program);
const original = fs.readFileSync(example, 'utf8');

// The original text with the value text of each named assignment replaced.
function withValues(text, replacements) {
  let out = text;
  for (const [key, from, to] of replacements) {
    const line = `${key} = ${from}\n`;
    assert.equal(out.split(line).length, 2, `the example has exactly one line "${line.trim()}"`);
    out = out.replace(line, `${key} = ${to}\n`);
  }
  return out;
}

// One plain GET as sent, without the URL clean-up a browser does (so "/../"
// and "%2F" reach the server): { status, type }.
function rawGet(origin, target) {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    const request = http.get({ hostname, port, path: target, timeout: WAIT_MS }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'] || '' }));
    });
    request.on('timeout', () => request.destroy(new Error(`GET ${target} timed out`)));
    request.on('error', reject);
  });
}

session('tuner_test', { dialsmith, config: example }, async (s) => {
  const { page, origin, configPath, readConfig, until, step, sleep, click, stopServer } = s;
  const card = (p, key) => s.card(key, p);

  // The page's scripts are ES modules: the browser runs one only when it comes
  // with a JavaScript type, and each must come from the server's own files.
  // Recorded over a second load, as the harness has loaded the page once.
  const scripts = [];
  page.on('response', (response) => {
    if (response.request().resourceType() !== 'script') return;
    scripts.push({ path: new URL(response.url()).pathname, status: response.status(),
      type: response.headers()['content-type'] || '' });
  });

  step('opening the page again, recording its scripts');
  // Without the browser's cache: a revalidated file answers 304 without its type.
  await page.setCacheEnabled(false);
  await page.reload({ waitUntil: 'load', timeout: 30000 });
  await page.waitForSelector('.card[data-kind="theme_selector"]');
  assert.ok(!page.url().includes('token'), `the token leaves the address bar (${page.url()})`);
  await until('the event stream', () => page.$eval('#connection', (n) => n.dataset.state === 'live'));

  // One script: the modules joined into one.
  const paths = scripts.map((s) => s.path);
  assert.deepEqual(paths, ['/app.js'], `the scripts the page loaded: ${paths.join(', ')}`);
  for (const script of scripts) {
    assert.equal(script.status, 200, `${script.path} is served`);
    assert.match(script.type, /^text\/javascript\b/, `${script.path} is served as JavaScript`);
  }
  // Only the embedded files by their exact names: no way out of them, no
  // other spelling of a name, no folder listing.
  assert.deepEqual(await rawGet(origin, '/kinds/slider.js'), { status: 200, type: 'text/javascript; charset=utf-8' });
  for (const target of ['/kinds/../index.html', '/kinds/../../CMakeLists.txt', '/kinds%2Fslider.js', '/kinds//slider.js',
    '/./main.js', '/kinds/', '/kinds', '/Kinds/slider.js', '/web/main.js', '//main.js']) {
    assert.equal((await rawGet(origin, target)).status, 404, `GET ${target} is not found`);
  }

  // Every control can be named: each input and select has a <label for> tied to it.
  const unlabelled = await page.$$eval('input, select', (controls) =>
    controls.filter((c) => !c.labels || c.labels.length === 0).map((c) => c.id || c.outerHTML));
  assert.deepEqual(unlabelled, [], 'every control has a label');

  // --- font size: drag the slider with the mouse ----------------------------
  step('dragging the font size slider');
  const fontCard = await card(page, 'config.font_size');
  const range = await fontCard.$('input[type="range"]');
  const box = await range.boundingBox();
  const [min, max, start] = await range.evaluate((n) => [Number(n.min), Number(n.max), Number(n.value)]);
  assert.deepEqual([min, max, start], [8, 32, 13], 'the font size slider shows the file');
  const thumb = 9; // half the thumb: the track's ends are this far inside the box
  const xOf = (value) => box.x + thumb + ((value - min) / (max - min)) * (box.width - 2 * thumb);
  const y = box.y + box.height / 2;
  await page.mouse.move(xOf(start), y);
  await page.mouse.down();
  // A quick drag: its last positions come sooner than one write interval
  // after the first, so only the trailing write can bring 20 to the file.
  await page.mouse.move(xOf(20), y, { steps: 4 });
  await page.mouse.up();
  const dragged = await range.evaluate((n) => Number(n.value));
  assert.equal(dragged, 20, 'the drag ends on 20');
  await until('font size 20 in the file', () => readConfig().includes('config.font_size = 20\n'));

  // --- background: the colour input (its dialog cannot open headless) --------
  step('picking a colour');
  const colorCard = await card(page, 'config.colors.background');
  await colorCard.$eval('input[type="color"]', (input) => {
    input.value = '#336699';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await until('the colour in the file', () => readConfig().includes('config.colors.background = "#336699"\n'));
  assert.equal(await colorCard.$eval('.color-text', (n) => n.value), '#336699', 'the text shows the picked colour');

  // --- tab bar theme: click a theme card ------------------------------------
  step('choosing a theme');
  const themeCard = await card(page, 'ui.tab_bar_theme');
  const draculaId = await themeCard.$eval('input[type="radio"][value="dracula"]', (n) => n.id);
  await click(await themeCard.$(`label[for="${draculaId}"]`));
  await until('the theme in the file', () => readConfig().includes('ui.tab_bar_theme = "dracula"\n'));

  // --- colour scheme: choose an option --------------------------------------
  step('choosing a colour scheme');
  const schemeCard = await card(page, 'config.color_scheme');
  const schemeSelect = await schemeCard.$('select');
  await schemeSelect.select('Dracula (Official)');
  await until('the scheme in the file', () => readConfig().includes('config.color_scheme = "Dracula (Official)"\n'));

  step('checking that exactly those literals changed');
  const expected = withValues(original, [
    ['config.font_size', '13', '20'],
    ['config.colors.background', '"#1a1b26"', '"#336699"'],
    ['ui.tab_bar_theme', '"tokyonight"', '"dracula"'],
    ['config.color_scheme', '"Tokyo Night"', '"Dracula (Official)"'],
  ]);
  await until('the file to settle', () => readConfig() === expected).catch(() => {
    assert.equal(readConfig(), expected, 'the file differs from the original in exactly the four values');
  });
  const changedKeys = ['config.color_scheme', 'config.colors.background', 'config.font_size', 'ui.tab_bar_theme'];
  const marked = () => page.$$eval('.card', (cards) => cards
    .filter((c) => !c.querySelector('.changed').hidden)
    .map((c) => c.querySelector('.card-key').textContent).sort());
  await until('the changed mark on exactly the changed widgets', async () =>
    JSON.stringify(await marked()) === JSON.stringify(changedKeys)).catch(async (error) => {
    assert.deepEqual(await marked(), changedKeys, 'the changed mark is on exactly the changed widgets');
    throw error;
  });

  // --- reset: the background goes back to its value at page start -------------
  step('resetting the colour');
  await click(await colorCard.$('button.reset'));
  await until('the original colour in the file', () => readConfig().includes('config.colors.background = "#1a1b26"\n'));
  await until('the colour card unmarked', () => colorCard.$eval('.changed', (n) => n.hidden));

  // --- an outside change reaches the page ------------------------------------
  step('changing the file from outside');
  fs.writeFileSync(configPath, readConfig().replace('config.font_size = 20\n', 'config.font_size = 24\n'));
  await until('the page to show font size 24', () =>
    fontCard.$eval('input[type="number"]', (n) => n.value === '24'));
  assert.equal(await range.evaluate((n) => n.value), '24', 'the slider follows the outside change');

  // --- the keyboard: arrows move a focused slider -----------------------------
  step('moving the line height slider with the keyboard');
  const lineCard = await card(page, 'config.line_height');
  await lineCard.$eval('input[type="range"]', (n) => n.scrollIntoView({ block: 'center' }));
  await lineCard.$eval('input[type="range"]', (n) => n.focus());
  await page.keyboard.press('ArrowRight');
  await until('line height 1.2 in the file', () => readConfig().includes('config.line_height = 1.2\n'));
  assert.equal(await lineCard.$eval('input[type="number"]', (n) => n.value), '1.20', 'the number box follows the slider');

  if (screenshotPath) {
    step(`saving a screenshot to ${screenshotPath}`);
    // The status line fades on its own; hide it now so the picture is calm.
    await page.$eval('#status', (n) => n.classList.remove('visible'));
    await page.mouse.move(0, 0);
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewport({ width: 1200, height: 600 }); // the picture is as tall as the page
    await sleep(250);
    fs.mkdirSync(path.dirname(screenshotPath), { recursive: true });
    await page.screenshot({ path: screenshotPath, fullPage: true });
  }

  // --- a narrow window: one column, nothing wider than the window ---------------
  step('checking a narrow window');
  await page.setViewport({ width: 390, height: 800 });
  const narrow = await page.evaluate(() => ({
    columns: Math.max(...[...document.querySelectorAll('.section-cards')]
      .map((n) => getComputedStyle(n).gridTemplateColumns.split(' ').length)),
    overflow: document.documentElement.scrollWidth - window.innerWidth,
  }));
  assert.deepEqual(narrow, { columns: 1, overflow: 0 }, 'a narrow window shows one column without sideways scrolling');
  await page.setViewport({ width: 1200, height: 900 });

  // --- a refused value: message beside the control, file untouched -------------
  step('typing an out-of-range font size');
  const before = readConfig();
  const number = await fontCard.$('input[type="number"]');
  await number.evaluate((node) => node.scrollIntoView({ block: 'center' }));
  await number.click({ clickCount: 3 });
  await number.type('99');
  await number.press('Enter');
  const message = await until('the refusal message', () =>
    fontCard.$eval('.message', (n) => n.textContent.trim()));
  assert.match(message, /\S/, 'the widget\'s message shows beside the control');
  await until('the control back on the file\'s value', () =>
    fontCard.$eval('input[type="number"]', (n) => n.value === '24'));
  assert.equal(readConfig(), before, 'a refused value leaves the file unchanged');
  step(`refused with: ${message}`);

  // --- a file that stops scanning shows its error, then recovers ---------------
  step('breaking the markers from outside, then mending them');
  const whole = readConfig();
  fs.writeFileSync(configPath, whole.replace('-- <<TUNER-END>>\n', ''));
  await until('the scan error instead of the controls', () => page.$eval('#scan-error', (n) => !n.hidden));
  assert.equal((await page.$$('#widgets .card')).length, 0, 'no stale controls while the file does not scan');
  assert.match(await page.$eval('#scan-error-text', (n) => n.textContent), /\S/, 'the scan error is shown');
  fs.writeFileSync(configPath, whole);
  await until('the controls back', async () =>
    (await page.$eval('#scan-error', (n) => n.hidden)) && (await page.$$('#widgets .card')).length === 5);
  assert.equal(await (await card(page, 'config.font_size')).$eval('input[type="number"]', (n) => n.value), '24',
    'the recovered page shows the file');

  // --- a switch and a font chooser, added to the file from outside ------------
  step('adding a toggle and a font from outside, then using them');
  const withKinds = readConfig().replace('-- <<TUNER-END>>\n',
    '-- @ui:toggle\nconfig.enable_tab_bar = true\n' +
    '-- @ui:font\nconfig.font = wezterm.font("DejaVu Sans Mono", { weight = "Bold" })\n-- <<TUNER-END>>\n');
  fs.writeFileSync(configPath, withKinds);
  await until('the toggle and font cards', async () => (await page.$$('#widgets .card')).length === 7);
  const toggleCard = await card(page, 'config.enable_tab_bar');
  const toggleSwitch = await toggleCard.$('input[role="switch"]');
  assert.equal(await toggleSwitch.evaluate((n) => n.checked), true, 'the switch shows the file\'s true');
  await click(toggleSwitch);
  await until('false in the file', () => readConfig().includes('config.enable_tab_bar = false\n'));
  await click(toggleSwitch);
  await until('true in the file again', () => readConfig().includes('config.enable_tab_bar = true\n'));
  const fontFamily = await (await card(page, 'config.font')).$('input[type="text"]');
  assert.equal(await fontFamily.evaluate((n) => n.value), 'DejaVu Sans Mono', 'the family of the call is shown');
  await fontFamily.evaluate((n) => n.scrollIntoView({ block: 'center' }));
  await fontFamily.click({ clickCount: 3 });
  await fontFamily.type('DejaVu Serif');
  await fontFamily.press('Enter');
  await until('the new family in the call', () =>
    readConfig().includes('config.font = wezterm.font("DejaVu Serif", { weight = "Bold" })\n'));
  assert.equal(readConfig(), withKinds.replace('"DejaVu Sans Mono"', '"DejaVu Serif"'),
    'only the family literal changed');

  const violations = await page.evaluate(() => window.__cspViolations);
  assert.deepEqual(violations, [], 'no Content-Security-Policy violations');
  // The refused write above is expected to log one "status of 422" resource error.
  const refusedWrite = (p) => /status of 422/.test(p) && p.includes(`${origin}/api/widgets/`);
  assert.equal(s.problems.filter(refusedWrite).length, 1, 'exactly one write was refused');
  assert.deepEqual(s.problems.filter((p) => !refusedWrite(p)), [],
    'no console errors, page errors or outside requests');

  await s.browser.close();
  step('stopping the server');
  await stopServer();
});
