#!/usr/bin/env node
// The terminal preview in a real browser: it follows a slider, a scheme, the
// cursor style, the padding and the tab bar at once (before the write lands),
// stays hidden from screen readers but for its label, and raises no console
// error or CSP violation. First on the example, then on a table-style file
// written over it (the page follows the file), which has a font, a scheme
// widget, the cursor, the opacity, padding and tab bar colours.
//
//   node preview_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_DIR]
//
// Screenshots (light/dark, 1200 and 390 px wide) go to SCREENSHOT_DIR when
// given. The time from an input event to the preview's new style is printed;
// nothing asserts on it. With axe-core at hand (AXE_CORE = the path of
// axe.min.js, or the package installed beside this test) the preview is
// scanned by it too, light and dark.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { session } = require('./harness');

const [dialsmithArg, example, shots] = process.argv.slice(2);
if (!dialsmithArg || !example) {
  console.error('usage: preview_test.js DIALSMITH EXAMPLE_LUA [SCREENSHOT_DIR]');
  process.exit(2);
}
// The server runs in its own folder, so a relative path would not find it.
const dialsmith = path.resolve(dialsmithArg);

const TABLE_STYLE = `-- A table-style configuration: everything in one returned table.
local wezterm = require("wezterm")

return {
  -- <<TUNER-START>>
  -- @ui:font() type=string
  font = wezterm.font("DejaVu Sans Mono", { weight = "Bold" }),
  -- @ui:slider(min=6, max=36, step=0.5)
  font_size = 12.0,
  -- @ui:slider(min=0.7, max=2.0, step=0.05)
  line_height = 1.0,
  -- @ui:color_scheme() type=string
  color_scheme = "Dracula (Official)",
  -- @ui:select(options="SteadyBlock, BlinkingBlock, SteadyUnderline, BlinkingUnderline, SteadyBar, BlinkingBar") type=string
  default_cursor_style = "SteadyBlock",
  -- @ui:slider(min=0, max=1, step=0.05)
  window_background_opacity = 0.9,
  -- @ui:toggle() type=bool
  use_fancy_tab_bar = false,
  -- @ui:toggle() type=bool
  enable_tab_bar = true,
  -- @ui:select(options="TITLE | RESIZE, RESIZE, INTEGRATED_BUTTONS | RESIZE, NONE") type=string
  window_decorations = "TITLE | RESIZE",
  window_padding = {
    -- @ui:slider(min=0, max=64, step=1) type=int
    left = 8,
    right = "1cell",
    top = "0.5cell",
    bottom = "0.5cell",
  },
  colors = {
    -- @ui:color_picker(format="hex") type=color
    cursor_bg = "#ff8800",
    tab_bar = {
      -- @ui:color_picker(format="hex") type=color
      background = "#101018",
      active_tab = {
        -- @ui:color_picker(format="hex") type=color
        bg_color = "#bd93f9",
        fg_color = "#101018",
      },
    },
  },
  -- <<TUNER-END>>
  scrollback_lines = 5000,
  enable_scroll_bar = false,
}
`;

// What the preview shows now, read in the page.
function look(page) {
  return page.evaluate(() => {
    const root = document.getElementById('preview');
    const screen = root.querySelector('.term-screen');
    const css = getComputedStyle(screen);
    const vars = getComputedStyle(root);
    const v = (name) => vars.getPropertyValue(name).trim();
    const cursor = getComputedStyle(root.querySelector('.term-cursor'));
    return {
      fontSize: css.fontSize, fontFamily: css.fontFamily, fontWeight: css.fontWeight, lineHeight: css.lineHeight,
      color: css.color, paddingLeft: css.paddingLeft, paddingRight: css.paddingRight,
      bg: v('--t-bg'), fg: v('--t-fg'), red: v('--t-a1'), opacity: v('--t-opacity'), cursorBg: v('--t-cursor-bg'),
      tabBarBg: getComputedStyle(root.querySelector('.term-tabs')).backgroundColor,
      activeTabBg: getComputedStyle(root.querySelector('.term-tab-active')).backgroundColor,
      shape: root.dataset.cursorShape, blink: root.dataset.cursorBlink, tabBar: root.dataset.tabBar,
      cursorAnimation: cursor.animationName, cursorBackground: cursor.backgroundColor,
      tabsShown: getComputedStyle(root.querySelector('.term-tabs')).display !== 'none',
      titleShown: getComputedStyle(root.querySelector('.term-titlebar')).display !== 'none',
    };
  });
}

// Sets a range input of the card `key` to `value` with one input event, and
// reads the preview's font size and the time to it in the same task, so the
// write cannot have landed yet.
async function slide(card, value, read) {
  const range = await card.$('input[type="range"]');
  return range.evaluate((input, value, read) => {
    const screen = document.querySelector('#preview .term-screen');
    input.value = String(value);
    const t0 = performance.now();
    input.dispatchEvent(new Event('input', { bubbles: true }));
    const seen = getComputedStyle(screen)[read];
    return { seen, ms: performance.now() - t0 };
  }, value, read);
}

// The time from an input event on the font size slider to the preview's new
// computed font size: ten sizes the page has not drawn yet (the browser
// makes each new size of the font then), the same ten again.
async function measure(page, card) {
  const passes = [];
  for (let pass = 0; pass < 2; pass += 1) {
    const times = [];
    for (const pt of [8, 9, 10, 11, 12, 14, 15, 16, 17, 18]) times.push((await slide(card, pt, 'fontSize')).ms);
    times.sort((a, b) => a - b);
    passes.push({ median: times[5], max: times[9] });
  }
  return passes;
}

// A CSS pixel length within a twentieth of a pixel of `expected`.
function near(actual, expected, what) {
  assert.ok(Math.abs(parseFloat(actual) - expected) < 0.05, `${what}: ${actual}, expected ${expected.toFixed(3)}px`);
}

// axe.min.js, when it can be found.
function axeSource() {
  let file = process.env.AXE_CORE;
  if (!file) {
    try { file = require.resolve('axe-core/axe.min.js'); } catch { return null; }
  }
  return fs.readFileSync(file, 'utf8');
}

// axe-core's findings on the preview, on a page of its own that lets the
// scanner's script in past the page's CSP.
async function scan(s, source, colorScheme) {
  const p = await s.newPage({ colorScheme });
  await p.setBypassCSP(true);
  await p.goto(s.address, { waitUntil: 'load' });
  await p.waitForSelector('#preview .term-screen');
  await p.evaluate(source);
  const found = await p.evaluate(async () => {
    const result = await window.axe.run({ include: [['#preview']] }, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  await p.close();
  return found;
}

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

// Screenshots of the preview and of the whole page, light and dark, wide
// and narrow; the preview starts open only on a wide window.
async function screenshots(s) {
  for (const colorScheme of ['light', 'dark']) {
    for (const width of [1200, 390]) {
      const p = await s.newPage({ colorScheme, size: { width, height: 900 } });
      await p.goto(s.address, { waitUntil: 'load' });
      await p.waitForSelector('#preview .term-screen');
      const open = await p.$eval('#preview details', (d) => d.open);
      assert.equal(open, width > 760, `the preview starts ${width > 760 ? 'open' : 'closed'} at ${width} px`);
      if (!open) await p.$eval('#preview summary', (summary) => summary.click());
      await p.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
      const box = await p.$('#preview');
      await box.screenshot({ path: path.join(shots, `preview-${colorScheme}-${width}.png`) });
      await p.screenshot({ path: path.join(shots, `page-${colorScheme}-${width}.png`), fullPage: true });
      assert.deepEqual(await s.cspViolations(p), []);
      await p.close();
    }
  }
}

session('preview_test', { dialsmith, config: example }, async (s) => {
  const { page } = s;
  await page.waitForSelector('#preview .term-screen');

  s.step('the mock-up is hidden from screen readers; its label is not');
  const a11y = await page.evaluate(() => {
    const root = document.getElementById('preview');
    return {
      hidden: root.querySelector('.preview-desk').getAttribute('aria-hidden'),
      inert: root.querySelector('.preview-desk').inert,
      label: root.querySelector('summary').textContent.trim(),
      inlineStyles: root.querySelectorAll('.preview-desk [style]').length,
    };
  });
  assert.equal(a11y.hidden, 'true');
  assert.equal(a11y.inert, true);
  assert.equal(a11y.label, 'Preview of the terminal with these settings');
  assert.equal(a11y.inlineStyles, 0, 'the mock-up is painted from the root\'s custom properties only');

  s.step('the example: font size, line height, the scheme and colors.background');
  let now = await look(page);
  // Pixels per point: real size (4/3) where the preview is wide enough, less
  // in a narrow column; every size is drawn at the same scale.
  const unit = parseFloat(now.fontSize) / 13;
  const width = await page.$eval('#preview details', (d) => d.clientWidth);
  console.log(`preview_test: ${unit.toFixed(3)} px per pt in a preview ${width} px wide`);
  assert.ok(unit > 0.5 && unit <= 4 / 3 + 1e-3, `a scale of ${unit} px per pt`);
  if (width >= 400) near(now.fontSize, 13 * 4 / 3, 'real size at 13 pt in a wide preview');
  near(now.lineHeight, 13 * unit * 1.15, 'line height 1.15');
  const column = await page.evaluate(() => {
    const root = document.getElementById('preview');
    const screen = root.querySelector('.term-screen');
    root.style.width = '340px';
    const seen = { fontSize: getComputedStyle(screen).fontSize, overflow: screen.scrollWidth - screen.clientWidth };
    root.style.width = '';
    return seen;
  });
  assert.ok(parseFloat(column.fontSize) < 13 * 4 / 3, `smaller in a column of 340 px (${column.fontSize})`);
  assert.ok(column.overflow <= 0, `the session fits a column of 340 px at 13 pt (${column.overflow} px over)`);
  assert.equal(now.bg, '#1a1b26', 'colors.background wins over the scheme');
  const catalogue = await page.evaluate(() => fetch('/api/schemes').then((r) => r.json()));
  const scheme = (name) => catalogue.find((x) => x.name === name);
  // The select widget carries no palette: the scheme comes from the catalogue.
  await s.until('Tokyo Night\'s foreground', async () => (await look(page)).fg === scheme('Tokyo Night').foreground);

  s.step('the font size slider moves the preview before the file changes');
  const fontSize = await s.card('config.font_size');
  const moved = await slide(fontSize, 20, 'fontSize');
  near(moved.seen, 20 * unit, 'the preview right after the input event');
  await s.until('font_size = 20 in the file', () => /config\.font_size = 20\n/.test(s.readConfig()));
  const [fresh, seen] = await measure(page, fontSize);
  const ms = (t) => `median ${t.median.toFixed(2)} ms, max ${t.max.toFixed(2)} ms`;
  console.log(`preview_test: input event -> preview style: new sizes ${ms(fresh)}; sizes drawn before ${ms(seen)}`);
  await slide(fontSize, 19, 'fontSize');
  await s.until('the last move in the file', () => /config\.font_size = 19\n/.test(s.readConfig()));
  now = await look(page);
  near(now.fontSize, 19 * unit, 'after the writes: the file\'s answers do not pull the preview back');

  s.step('another scheme: colors.background still wins, the foreground and the ANSI colours follow');
  const schemeCard = await s.card('config.color_scheme');
  const dracula = scheme('Dracula (Official)');
  const picked = await schemeCard.$eval('select', (select) => {
    select.value = 'Dracula (Official)';
    select.dispatchEvent(new Event('change', { bubbles: true }));
    const vars = getComputedStyle(document.getElementById('preview'));
    return { fg: vars.getPropertyValue('--t-fg').trim(), bg: vars.getPropertyValue('--t-bg').trim(),
      red: vars.getPropertyValue('--t-a1').trim() };
  });
  assert.deepEqual(picked, { fg: dracula.foreground, bg: '#1a1b26', red: dracula.ansi[1] });
  now = await look(page);
  assert.equal(now.color, rgb(dracula.foreground));
  await s.until('the scheme in the file', () => s.readConfig().includes('config.color_scheme = "Dracula (Official)"'));

  s.step('a table-style file written over it: the page and the preview follow');
  fs.writeFileSync(s.configPath, TABLE_STYLE);
  await page.waitForSelector('.control.color-scheme input');
  now = await s.until('the preview of the new file', async () => {
    const seen = await look(page);
    return seen.bg === '#282a36' && seen; // Dracula's own background: no colors.background here
  });
  near(now.fontSize, 12 * unit, '12 pt');
  assert.match(now.fontFamily, /^"DejaVu Sans Mono", /);
  assert.equal(now.fontWeight, '700', 'the weight wezterm.font names');
  assert.equal(now.opacity, '0.9');
  near(now.paddingLeft, 8 * 0.75 * unit, 'padding of 8 px, at the preview\'s scale');
  const cellWidth = await page.evaluate(() => {
    const probe = document.createElement('span');
    probe.textContent = 'MMMMMMMMMM';
    const screen = document.querySelector('#preview .term-screen');
    screen.append(probe);
    const width = probe.getBoundingClientRect().width / 10;
    probe.remove();
    return width;
  });
  assert.ok(Math.abs(parseFloat(now.paddingRight) - cellWidth) < 0.5, `"1cell" is one character wide (${now.paddingRight} vs ${cellWidth})`);
  assert.equal(now.cursorBg, '#ff8800', 'colors.cursor_bg wins over the scheme\'s cursor');
  assert.equal(now.cursorBackground, rgb('#ff8800'));
  assert.equal(now.tabBar, 'retro');
  assert.equal(now.tabBarBg, rgb('#101018'));
  assert.equal(now.activeTabBg, rgb('#bd93f9'));

  const axe = axeSource();
  if (axe) {
    for (const colorScheme of ['light', 'dark']) {
      s.step(`axe-core on the preview, ${colorScheme}`);
      assert.deepEqual(await scan(s, axe, colorScheme), []);
    }
  } else {
    s.step('axe-core not found: no accessibility scan (set AXE_CORE to axe.min.js)');
  }

  if (shots) {
    s.step(`screenshots to ${shots}`);
    await screenshots(s);
  }

  s.step('typing another scheme into the scheme card paints its background at once');
  const field = await page.$('.control.color-scheme input');
  await field.click({ clickCount: 3 });
  await field.type('Tokyo Night');
  const typed = await field.evaluate((input) => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return getComputedStyle(document.getElementById('preview')).getPropertyValue('--t-bg').trim();
  });
  assert.equal(typed, scheme('Tokyo Night').background);
  await s.until('the scheme in the file', () => s.readConfig().includes('color_scheme = "Tokyo Night"'));

  s.step('an unknown scheme shows WezTerm\'s default colours until it is refused, then the file\'s again');
  await field.evaluate((input) => {
    input.value = 'No Such Scheme';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  now = await look(page);
  assert.equal(now.bg, '#000000');
  assert.equal(now.fg, '#b2b2b2');
  await s.until('the file\'s scheme back in the preview', async () =>
    (await look(page)).bg === scheme('Tokyo Night').background, 8000);
  assert.ok(s.readConfig().includes('color_scheme = "Tokyo Night"'), 'the refused name was not written');
  // The browser logs the refusal (422) as a failed request: expected here.
  const refusal = s.problems.findIndex((p) => / 422 .*\/api\/widgets\/color-scheme/.test(p));
  assert.ok(refusal >= 0, 'the unknown name was refused');
  s.problems.splice(refusal, 1);

  s.step('the cursor style follows, and blinks only when motion is welcome');
  const cursorCard = await s.card('default_cursor_style');
  await cursorCard.$eval('select', (select) => {
    select.value = 'BlinkingBar';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  now = await look(page);
  assert.equal(now.shape, 'bar');
  assert.equal(now.blink, 'on');
  assert.equal(now.cursorAnimation, 'term-blink');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  assert.equal((await look(page)).cursorAnimation, 'none');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);

  s.step('padding, opacity and the tab bar follow too');
  const padding = await slide(await s.card('left'), 20, 'paddingLeft');
  near(padding.seen, 20 * 0.75 * unit, 'padding of 20 px');
  const opacityCard = await s.card('window_background_opacity');
  await slide(opacityCard, 0.5, 'fontSize');
  assert.equal((await look(page)).opacity, '0.5');
  const fancy = await s.card('use_fancy_tab_bar');
  await fancy.$eval('input', (input) => { input.checked = true; input.dispatchEvent(new Event('change', { bubbles: true })); });
  assert.equal((await look(page)).tabBar, 'fancy');
  const tabs = await s.card('enable_tab_bar');
  await tabs.$eval('input', (input) => { input.checked = false; input.dispatchEvent(new Event('change', { bubbles: true })); });
  now = await look(page);
  assert.equal(now.tabBar, 'none');
  assert.equal(now.tabsShown, false);
  assert.equal(now.titleShown, true);
  const decorations = await s.card('window_decorations');
  await decorations.$eval('select', (select) => {
    select.value = 'RESIZE';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  assert.equal((await look(page)).titleShown, false, 'no title bar without TITLE in window_decorations');
  await s.until('the last writes in the file', () => /window_decorations = "RESIZE",/.test(s.readConfig()) &&
    /enable_tab_bar = false,/.test(s.readConfig()));
  await s.sleep(300);
  now = await look(page);
  near(now.paddingLeft, 20 * 0.75 * unit, 'the file\'s value once it lands');
  assert.equal(now.tabBar, 'none');

  assert.equal(await page.$eval('#preview details', (d) => d.open), true, 'open on a wide window');
  assert.deepEqual(s.problems, []);
  assert.deepEqual(await s.cspViolations(), []);
});
