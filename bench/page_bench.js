#!/usr/bin/env node
// How fast the tuner page of `dialsmith serve` feels, in headless Chromium,
// on a configuration of 200 decorated settings: the first card on screen
// (cold and warm cache), a keystroke in the scheme gallery's search over the
// whole catalogue, scrolling that gallery, the preview following a slider and
// a scheme pick, and the bytes a first visit transfers.
//
//   node bench/page_bench.js build/release/src-cli/dialsmith [--rounds N]
//
// Prints one line per goal with the figure and "ok" or "MISSED", and the
// machine's load beside it: timings depend on a machine that is shared, so
// a missed goal is reported, never a failure. The script fails (status 1)
// only when something breaks: the page, the server, or the configuration.
//
// Uses tests/browser/harness.js for the server, the browser and clean-up;
// the probes that run inside the page are in page_probes.js.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { session, until, sleep } = require('../tests/browser/harness');
const { decoratedConfig } = require('../tests/browser/big_config');
const probes = require('./page_probes');

const GOALS = {
  firstCardMs: 150,
  keystrokeMs: 16,
  longTaskMs: 50,
  previewMs: 16,
  firstVisitKB: 250,
};
const WIDGETS = 200;
const QUERIES = ['gruvbox', 'solarized light', 'tokyo', 'nord'];

function usage(message) {
  if (message) console.error(`page_bench: ${message}`);
  console.error('usage: node bench/page_bench.js DIALSMITH [--rounds N]');
  process.exit(2);
}

function parseArgs(argv) {
  let dialsmith = null;
  let rounds = 5;
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--rounds') {
      rounds = Number(argv[++i]);
      if (!Number.isInteger(rounds) || rounds < 1) usage('--rounds takes a whole number of at least 1');
    } else if (argv[i].startsWith('-')) {
      usage(`unknown option ${argv[i]}`);
    } else if (dialsmith === null) {
      dialsmith = argv[i];
    } else {
      usage(`unexpected argument ${argv[i]}`);
    }
  }
  if (!dialsmith) usage();
  if (!fs.existsSync(dialsmith)) usage(`no program at ${dialsmith}`);
  return { dialsmith, rounds };
}

// The plain configuration decorated as a user would have it; `inspect`
// must then list about as many widgets.
function decorated(dialsmith) {
  const { text, doc } = decoratedConfig(dialsmith, WIDGETS);
  const widgets = doc.widgets.length;
  if (widgets < WIDGETS * 0.9) throw new Error(`inspect lists ${widgets} widgets, expected about ${WIDGETS}`);
  if (doc.problems.length > 0) throw new Error(`the configuration has problems: ${JSON.stringify(doc.problems[0])}`);
  const kinds = {};
  for (const w of doc.widgets) kinds[w.kind] = (kinds[w.kind] || 0) + 1;
  return { text, widgets, kinds };
}

// ---- figures ----------------------------------------------------------------

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  return sorted[low] + (sorted[Math.min(low + 1, sorted.length - 1)] - sorted[low]) * (at - low);
}
const median = (values) => quantile(values, 0.5);
const ms = (n) => `${n.toFixed(1)} ms`;
const loadNow = () => os.loadavg().map((n) => n.toFixed(2)).join(' ');

// One line per goal: the figure, the goal, then ok or MISSED.
function goal(text, figure, limit, unit, detail) {
  const shown = unit === 'ms' ? ms(figure) : `${figure.toFixed(1)} ${unit}`;
  const verdict = figure <= limit ? 'ok' : 'MISSED';
  console.log(`${text}: ${shown} (goal ≤ ${limit} ${unit}; ${detail}; load ${loadNow()}) ${verdict}`);
}

function info(text) {
  console.log(`  ${text}`);
}

// ---- measurements -----------------------------------------------------------

async function openPage(s, { cache = true } = {}) {
  const page = await s.newPage();
  await page.setCacheEnabled(cache);
  await page.evaluateOnNewDocument(probes.installEarly);
  await page.goto(s.address, { waitUntil: 'load', timeout: 30000 });
  return page;
}

// Navigation start to the frame holding the first card painted, on a fresh page each round.
async function firstCard(s, rounds, cache) {
  const painted = [];
  const measures = new Set();
  const fcp = [];
  for (let round = 0; round < rounds; round += 1) {
    const page = await openPage(s, { cache });
    const card = await until('the first card painted', () => page.evaluate(() => window.__bench.firstCard));
    await page.waitForFunction(() => document.querySelectorAll('.card').length > 0);
    painted.push(card.painted);
    measures.add(card.by);
    const paint = await page.evaluate(() => window.__bench.fcp);
    if (typeof paint === 'number') fcp.push(paint);
    await page.close();
  }
  return { painted, fcp, by: [...measures].join(', ') };
}

async function openGallery(s, page) {
  const card = await s.card('config.color_scheme', page);
  const button = await card.$('button.browse');
  if (!button) throw new Error('the color_scheme card has no Browse button');
  await s.click(button);
  const count = await until('the gallery listing the catalogue', () => card.evaluate((node) => {
    const text = node.querySelector('.chooser-count')?.textContent || '';
    const match = /(\d+) schemes/.exec(text);
    return match && node.querySelector('.vlist-option') ? Number(match[1]) : null;
  }));
  const search = await card.$eval('.chooser-search', (node) => '#' + node.id);
  return { card, count, search };
}

// Types each query a key at a time, then takes it back a key at a time.
async function searchKeystrokes(page, search) {
  const samples = [];
  async function key(press) {
    await page.evaluate(probes.armKeystroke, search);
    await press();
    const sample = await page.evaluate(() => window.__benchSample);
    if (sample.event === null) throw new Error('the key event was not seen');
    samples.push({
      toFrame: sample.frame - sample.event,
      toPainted: sample.painted - sample.event,
      handler: sample.updated - sample.event,
      render: sample.painted - sample.frame,
    });
  }
  await page.focus(search);
  for (const query of QUERIES) {
    for (const ch of query) await key(() => page.keyboard.type(ch));
    for (let i = 0; i < query.length; i += 1) await key(() => page.keyboard.press('Backspace'));
  }
  return samples;
}

// Scrolls the whole list with the mouse wheel, a frame per step.
async function scrollGallery(page, card) {
  const list = await card.$('.vlist');
  await list.evaluate((node) => node.scrollIntoView({ block: 'center' }));
  const box = await list.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const start = await page.evaluate(() => {
    const node = document.querySelector('.chooser:not([hidden]) .vlist');
    node.scrollTop = 0;
    window.__benchScroll = { gaps: [], last: performance.now(), most: 0, running: true };
    const tick = () => {
      const state = window.__benchScroll;
      const now = performance.now();
      state.gaps.push(now - state.last);
      state.last = now;
      state.most = Math.max(state.most, node.querySelectorAll('.vlist-option').length);
      if (state.running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return performance.now();
  });
  let steps = 0;
  for (;;) {
    const done = await list.evaluate((node) => node.scrollTop + node.clientHeight >= node.scrollHeight - 2);
    if (done) break;
    if (steps > 2000) throw new Error('the gallery did not reach its end');
    await page.mouse.wheel({ deltaY: 240 });
    await page.evaluate(() => window.__benchPainted());
    steps += 1;
  }
  return page.evaluate((from) => {
    const state = window.__benchScroll;
    state.running = false;
    const node = document.querySelector('.chooser:not([hidden]) .vlist');
    const tasks = window.__bench.longTasks.filter((t) => t.start >= from);
    return {
      height: node.scrollHeight,
      longest: tasks.reduce((m, t) => Math.max(m, t.duration), 0),
      longTasks: tasks.length,
      gaps: state.gaps.slice(1),
      most: state.most,
    };
  }, start).then((result) => ({ ...result, steps }));
}

async function previewSample(page, arm, act) {
  await page.evaluate(probes.armPreview, ...arm);
  await act();
  const sample = await page.evaluate(() => Promise.race([
    window.__benchSample,
    new Promise((resolve) => setTimeout(() => resolve(null), 1500)),
  ]));
  if (sample && sample.event === null) throw new Error('the control\'s event was not seen');
  return sample && { toStyle: sample.styled - sample.event, toPainted: sample.painted - sample.event };
}

// Keyboard steps on the font size slider, each one followed by the preview's text size.
async function previewSlider(s, page, steps) {
  const card = await s.card('config.font_size', page);
  const range = await card.$('input[type="range"]');
  await range.evaluate((node) => node.scrollIntoView({ block: 'center' }));
  await range.focus();
  const samples = [];
  for (let i = 0; i < steps; i += 1) {
    const key = i < steps / 2 ? 'ArrowRight' : 'ArrowLeft';
    const sample = await previewSample(page, ['input', '--t-font-size', '.term-screen', 'fontSize'],
      () => page.keyboard.press(key));
    if (!sample) throw new Error('the preview did not follow the font size slider');
    samples.push(sample);
    await sleep(40);
  }
  return samples;
}

// Schemes picked in the gallery with the keyboard (Enter on the tile a row
// down: neighbours are often variants of one scheme with the same colours);
// a pick whose red (ANSI 1) is the current one leaves nothing to time (the
// file's colors table overrides the background, as in WezTerm).
async function previewSchemes(page, card, picks) {
  const list = await card.$('.vlist');
  await list.evaluate((node) => { node.scrollTop = 0; });
  await list.focus();
  const samples = [];
  let skipped = 0;
  for (let i = 0; samples.length < picks && i < picks * 3; i += 1) {
    await page.keyboard.press('ArrowDown');
    const sample = await previewSample(page, ['keydown', '--t-a1', '.t-a1', 'color'],
      () => page.keyboard.press('Enter'));
    if (sample) samples.push(sample);
    else skipped += 1;
    await sleep(60);
  }
  if (samples.length === 0) throw new Error('the preview followed none of the scheme picks');
  return { samples, skipped };
}

// Every response of a first visit with the cache off, the gallery opened so
// that the catalogue comes too: encoded (on the wire) bytes per request.
async function firstVisitBytes(s) {
  const page = await s.newPage();
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  const requests = new Map(); // requestId -> { url, bytes, finished }
  const entry = (id) => {
    if (!requests.has(id)) requests.set(id, { url: '?', bytes: 0, streamed: 0, finished: false });
    return requests.get(id);
  };
  cdp.on('Network.requestWillBeSent', (e) => { entry(e.requestId).url = e.request.url; });
  cdp.on('Network.dataReceived', (e) => { entry(e.requestId).streamed += e.encodedDataLength; });
  cdp.on('Network.loadingFinished', (e) => {
    const r = entry(e.requestId);
    r.bytes = e.encodedDataLength;
    r.finished = true;
  });
  await cdp.send('Network.enable');
  await page.goto(s.address, { waitUntil: 'load', timeout: 30000 });
  await page.waitForSelector('.card');
  const gallery = await openGallery(s, page);
  await sleep(1000); // what the page fetches once idle (fonts, the event stream's first event)
  await cdp.detach();
  await page.close();
  const items = [...requests.values()].map((r) => ({
    url: new URL(r.url, s.origin).pathname,
    bytes: r.finished ? r.bytes : r.streamed,
    open: !r.finished,
  }));
  const total = items.reduce((sum, r) => sum + r.bytes, 0);
  items.sort((a, b) => b.bytes - a.bytes);
  return { total, items, catalogue: gallery.count };
}

// ---- the run ------------------------------------------------------------------

function main() {
  const { dialsmith, rounds } = parseArgs(process.argv.slice(2));
  let config;
  try {
    config = decorated(dialsmith);
  } catch (error) {
    console.error(`page_bench: FAILED: the benchmark's configuration: ${error.message}`);
    process.exit(1);
  }
  console.log(`page_bench: ${path.resolve(dialsmith)}, ${config.widgets} widgets ` +
    `(${Object.entries(config.kinds).map(([k, n]) => `${n} ${k}`).join(', ')}), ${rounds} rounds, ` +
    `${os.cpus().length} cores, load ${loadNow()}`);

  session('page_bench', { dialsmith, config: { text: config.text }, wholeTestMs: 300000 + rounds * 60000 }, async (s) => {
    // The harness's own page has loaded everything once: the warm rounds
    // revalidate against a filled cache.
    const cold = await firstCard(s, rounds, false);
    const warm = await firstCard(s, rounds, true);
    goal('first card on screen, cold cache', median(cold.painted), GOALS.firstCardMs, 'ms',
      `median of ${rounds}, ${ms(Math.min(...cold.painted))}–${ms(Math.max(...cold.painted))} by ${cold.by}; ` +
      `first contentful paint ${ms(median(cold.fcp))}`);
    goal('first card on screen, warm cache', median(warm.painted), GOALS.firstCardMs, 'ms',
      `median of ${rounds}, ${ms(Math.min(...warm.painted))}–${ms(Math.max(...warm.painted))} by ${warm.by}; ` +
      `first contentful paint ${ms(median(warm.fcp))}`);

    const page = await openPage(s);
    await page.waitForSelector('.card');
    const gallery = await openGallery(s, page);
    const keys = [];
    for (let round = 0; round < rounds; round += 1) keys.push(...await searchKeystrokes(page, gallery.search));
    const toFrame = keys.map((k) => k.toFrame);
    goal(`gallery search, key event to next frame, ${gallery.count} schemes`, median(toFrame), GOALS.keystrokeMs, 'ms',
      `median of ${keys.length} keys, 90th percentile ${ms(quantile(toFrame, 0.9))}, worst ${ms(Math.max(...toFrame))}`);
    info(`handler (filter + render) median ${ms(median(keys.map((k) => k.handler)))}, ` +
      `worst ${ms(Math.max(...keys.map((k) => k.handler)))}; frame to painted median ` +
      `${ms(median(keys.map((k) => k.render)))}; key to painted median ${ms(median(keys.map((k) => k.toPainted)))}`);

    const scroll = await scrollGallery(page, gallery.card);
    goal('gallery scroll, longest long task', scroll.longest, GOALS.longTaskMs, 'ms',
      `${scroll.longTasks} long tasks over ${scroll.steps} wheel steps through ${scroll.height} px; ` +
      `frame gaps median ${ms(median(scroll.gaps))}, worst ${ms(Math.max(...scroll.gaps))}; ` +
      `at most ${scroll.most} tiles in the DOM`);

    const slider = await previewSlider(s, page, Math.max(10, rounds * 4));
    goal('preview after a font size step, input event to computed style', median(slider.map((x) => x.toStyle)),
      GOALS.previewMs, 'ms',
      `median of ${slider.length}, worst ${ms(Math.max(...slider.map((x) => x.toStyle)))}; ` +
      `to painted median ${ms(median(slider.map((x) => x.toPainted)))}`);
    const schemes = await previewSchemes(page, gallery.card, Math.max(6, rounds * 2));
    goal('preview after a scheme pick, key event to computed style', median(schemes.samples.map((x) => x.toStyle)),
      GOALS.previewMs, 'ms',
      `median of ${schemes.samples.length}` + (schemes.skipped ? ` (${schemes.skipped} picks of the same red)` : '') +
      `, worst ${ms(Math.max(...schemes.samples.map((x) => x.toStyle)))}; ` +
      `to painted median ${ms(median(schemes.samples.map((x) => x.toPainted)))}`);
    await page.close();

    const visit = await firstVisitBytes(s);
    goal('first visit transferred, scheme catalogue included', visit.total / 1024, GOALS.firstVisitKB, 'KB',
      `${visit.items.length} responses`);
    for (const item of visit.items.slice(0, 6)) {
      info(`${(item.bytes / 1024).toFixed(1).padStart(7)} KB  ${item.url}${item.open ? ' (still open)' : ''}`);
    }

    const errors = s.problems.filter(Boolean);
    if (errors.length > 0) throw new Error(`the page reported problems:\n${errors.join('\n')}`);
    const csp = await s.cspViolations();
    if (csp.length > 0) throw new Error(`CSP violations: ${csp.join(', ')}`);
  });
}

main();
