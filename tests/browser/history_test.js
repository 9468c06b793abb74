#!/usr/bin/env node
// Undo, redo and revert-all of the page's writes in a real browser: the
// keyboard steps and the buttons give the file's exact bytes back, the
// history and the changed marks survive a reload (the server keeps them),
// and Revert all asks first, inline.
//
//   node history_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_DIR]
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { session } = require('./harness');

const [dialsmith, example, shots] = process.argv.slice(2);
if (!dialsmith || !example) {
  console.error('usage: history_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_DIR]');
  process.exit(2);
}

session('history_test', { dialsmith, config: example }, async (s) => {
  const { page, until, step } = s;
  const opening = s.readConfig();
  const withFont = (text, value) => text.replace('config.font_size = 13\n', `config.font_size = ${value}\n`);
  const withScheme = (text, value) =>
    text.replace('config.color_scheme = "Tokyo Night"\n', `config.color_scheme = "${value}"\n`);
  const bothChanged = withScheme(withFont(opening, 20), 'Dracula (Official)');

  const buttons = () => page.$$eval('#history .history-button', (nodes) =>
    nodes.map((n) => ({ disabled: n.disabled, label: n.getAttribute('aria-label') })));
  const marked = (p = page) => p.$$eval('.card', (cards) => cards
    .filter((c) => !c.querySelector('.changed').hidden)
    .map((c) => c.querySelector('.card-key').textContent).sort());
  const fileIs = (what, text) => until(what, () => s.readConfig() === text);

  const steps = [];
  page.on('request', (request) => {
    if (request.method() === 'POST') steps.push(new URL(request.url()).pathname);
  });
  await until('the event stream', () => page.$eval('#connection', (n) => n.dataset.state === 'live'));
  step('nothing to undo at the start');
  let [undo, redo, revert] = await buttons();
  assert.deepEqual([undo.disabled, redo.disabled, revert.disabled], [true, true, true], 'every button is disabled');

  step('changing two values through the page');
  // The slider by keyboard: no text is typed, so the browser's own undo has
  // nothing to take back when Ctrl+Z is pressed in a text field below.
  const fontRange = await (await s.card('config.font_size')).$('input[type="range"]');
  await fontRange.evaluate((n) => { n.scrollIntoView({ block: 'center' }); n.focus(); });
  for (let i = 0; i < 7; ++i) await page.keyboard.press('ArrowRight');
  await fileIs('the font size written', withFont(opening, 20));
  const schemeSelect = await (await s.card('config.color_scheme')).$('select');
  await schemeSelect.select('Dracula (Official)');
  await fileIs('the scheme written', bothChanged);
  await until('the undo button naming the scheme', async () =>
    ((await buttons())[0].label || '').startsWith('Undo Color scheme'));
  [undo, redo, revert] = await buttons();
  assert.equal(redo.disabled, true, 'nothing to redo yet');
  assert.equal(revert.disabled, false, 'two changes to revert');

  if (shots) await page.screenshot({ path: path.join(shots, 'history-light.png') });

  step('Ctrl+Z outside a text field undoes the newest change');
  await schemeSelect.evaluate((n) => n.blur());
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await fileIs('the scheme undone', withFont(opening, 20));
  await until('the redo button naming the scheme', async () =>
    ((await buttons())[1].label || '').startsWith('Redo Color scheme'));

  step('Ctrl+Z in a text field is the field\'s own');
  const colorText = await (await s.card('config.colors.background')).$('input.color-text');
  await colorText.focus();
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await s.sleep(400);
  assert.equal(s.readConfig(), withFont(opening, 20), 'the page did not undo from inside the text field');
  assert.equal(steps.length, 1, 'no step was sent from inside the text field');
  await page.evaluate(() => document.activeElement && document.activeElement.blur());

  step('Ctrl+Shift+Z redoes it');
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Z');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  await fileIs('the scheme redone', bothChanged);
  await until('the page showing the redone scheme', () => schemeSelect.evaluate((n) => n.value === 'Dracula (Official)'));

  step('the history and the changed marks survive a reload');
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('.card');
  await until('the session after the reload', async () =>
    ((await buttons())[0].label || '').startsWith('Undo Color scheme'));
  assert.equal(await page.$eval('#history .history-revert', (n) => n.dataset.count), '2', 'two settings are yours');
  await until('the changed marks after the reload', async () =>
    JSON.stringify(await marked()) === JSON.stringify(['config.color_scheme', 'config.font_size']));

  step('Revert all asks first, inline; Escape cancels');
  await page.click('#history .history-revert');
  await page.waitForSelector('#history .history-confirm:not([hidden])');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel', 'focus goes to Cancel');
  if (shots) {
    await page.screenshot({ path: path.join(shots, 'history-confirm-light.png') });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await page.screenshot({ path: path.join(shots, 'history-confirm-dark.png') });
    await page.setViewport({ width: 390, height: 800 });
    await page.screenshot({ path: path.join(shots, 'history-confirm-narrow.png') });
    await page.setViewport({ width: 1200, height: 900 });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  }
  await page.keyboard.press('Escape');
  await until('the confirmation closed', () => page.$eval('#history .history-confirm', (n) => n.hidden));
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('history-revert')), true,
    'focus goes back to Revert all');
  assert.equal(s.readConfig(), bothChanged, 'cancelling wrote nothing');

  step('Revert all gives the opening bytes back');
  await page.click('#history .history-revert');
  await page.click('#history .history-confirm-yes');
  await fileIs('the opening bytes', opening);
  await until('no changed marks', async () => (await marked()).length === 0);
  await until('every button disabled', async () => (await buttons()).every((b) => b.disabled));
  assert.match(await page.$eval('#status', (n) => n.textContent), /Reverted/, 'the status line says so');

  step('an editor change is not the page\'s: its undo refuses clearly');
    const fontAgain = await (await s.card('config.font_size')).$('input[type="number"]');
  await fontAgain.evaluate((n) => n.scrollIntoView({ block: 'center' }));
  await fontAgain.click({ clickCount: 3 });
  await fontAgain.type('18');
  await fontAgain.press('Enter');
  await fileIs('the font size written', withFont(opening, 18));
  require('node:fs').writeFileSync(s.configPath + '.tmp', withFont(opening, 22));
  require('node:fs').renameSync(s.configPath + '.tmp', s.configPath);
  await until('the page showing the editor\'s value', () =>
    fontAgain.evaluate((n) => n.value === '22'));
  // Leaving the field the value was typed in writes nothing: the editor's
  // value shown there never becomes the page's own.
  await fontAgain.evaluate((n) => n.blur());
  await until('the font no longer the page\'s', () =>
    page.$eval('#history .history-revert', (n) => n.dataset.count === '0'));
  await page.click('#history .history-button');
  await until('the refusal in the status line', () =>
    page.$eval('#status', (n) => /changed outside this page/.test(n.textContent)));
  assert.equal(s.readConfig(), withFont(opening, 22), 'the editor\'s value stays');
  await until('nothing left to undo', async () => (await buttons())[0].disabled);

  // The refused undo above is the one answer that is not 200, and Chromium
  // logs every such answer to the console; anything else is a fault.
  const expected = /Failed to load resource: .* 409 \(Conflict\) http:\/\/127\.0\.0\.1:\d+\/api\/undo\s*$/;
  assert.deepEqual(s.problems.filter((p) => !expected.test(p)), [], 'no console errors, page errors or outside requests');
  assert.deepEqual(await s.cspViolations(), [], 'no CSP violations');
});
