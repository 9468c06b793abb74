// What every real-browser test of the page needs: `dialsmith serve` on a copy
// of a configuration in a temporary folder, headless Chromium on its page, a
// record of everything the page reports that no test expects, bounded waits,
// and clean-up on every exit.
//
//   const { session } = require('./harness');
//   session('gallery_test', { dialsmith, config }, async (s) => { ... });
//
// `s` gives: page, browser, origin, address, configPath, readConfig(),
// until(what, probe, timeout), step(text), sleep(ms), click(handle),
// card(key), problems (array of strings: console errors, page errors,
// requests outside the server; check it is empty at the end), cspViolations(),
// newPage(options), stopServer(). The session fails on the first thrown error,
// and on a watchdog after `wholeTestMs`.
//
// Environment: CHROMIUM (default /usr/bin/chromium).
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const WAIT_MS = 20000;

function loadPuppeteer(name) {
  try {
    return require('puppeteer-core');
  } catch {
    console.error(`${name}: puppeteer-core is missing; run scripts/install-deps.sh (it runs npm ci in tests/browser)`);
    process.exit(1);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it returns a truthy value; fails after `timeout` with `what`.
async function until(what, probe, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const last = await probe();
    if (last) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Clicks an element in the middle of the window, clear of the sticky top bar.
async function click(handle) {
  await handle.evaluate((node) => node.scrollIntoView({ block: 'center' }));
  await handle.click();
}

// Runs `body(s)` against a served copy of `config` (a path, or { name, text }).
// `args` are extra arguments of `dialsmith serve`.
function session(name, { dialsmith: program, config, args = [], wholeTestMs = 200000, viewport = { width: 1200, height: 900 } },
  body) {
  const puppeteer = loadPuppeteer(name);
  // The server runs in the temporary folder: a relative path to it is made absolute first.
  const dialsmith = path.resolve(program);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `dialsmith-${name}-`));
  const configPath = path.join(work, 'wezterm.lua');
  if (typeof config === 'string') fs.copyFileSync(config, configPath);
  else fs.writeFileSync(configPath, config.text);

  let server = null;
  let serverOutput = '';
  let browser = null;
  const problems = [];
  const step = (text) => console.log(`${name}: ${text}`);

  async function cleanup() {
    if (browser) { await browser.close().catch(() => {}); browser = null; }
    if (server && server.exitCode === null && server.signalCode === null) server.kill('SIGKILL');
    fs.rmSync(work, { recursive: true, force: true });
  }

  async function fail(error) {
    clearTimeout(watchdog);
    console.error(`${name}: FAILED: ${error && error.stack ? error.stack : error}`);
    if (serverOutput) console.error(`--- server output ---\n${serverOutput}`);
    await cleanup();
    process.exit(1);
  }
  const watchdog = setTimeout(() => fail(new Error(`the test did not finish within ${wholeTestMs / 1000} s`)),
    wholeTestMs);

  function startServer() {
    // Started in the copy's folder with a relative path, so the page shows
    // "wezterm.lua" rather than a temporary path.
    server = spawn(dialsmith, ['serve', 'wezterm.lua', '--port', '0', ...args], {
      cwd: work, stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, NO_COLOR: '1' },
    });
    server.stdout.on('data', (chunk) => { serverOutput += chunk; });
    server.stderr.on('data', (chunk) => { serverOutput += chunk; });
    return until('the address printed by `dialsmith serve`', () => {
      if (server.exitCode !== null) throw new Error(`dialsmith serve exited with status ${server.exitCode}`);
      const match = /http:\/\/127\.0\.0\.1:\d+\/\?token=[A-Za-z0-9._~%-]+/.exec(serverOutput);
      return match && match[0];
    }, 30000);
  }

  async function stopServer() {
    const exited = new Promise((resolve) => server.once('exit', (code, signal) => resolve({ code, signal })));
    server.kill('SIGTERM');
    const result = await Promise.race([exited, sleep(WAIT_MS).then(() => null)]);
    if (!result) throw new Error('dialsmith serve did not stop within 20 s of SIGTERM');
    assert.deepEqual(result, { code: 0, signal: null }, 'dialsmith serve exits 0 on SIGTERM');
  }

  async function run() {
    step('serving a copy of the configuration');
    const address = await startServer();
    const origin = new URL(address).origin;
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: path.join(work, 'profile'),
      timeout: 30000,
      protocolTimeout: 30000,
      // Chromium keeps its own files (certificate store, caches) under HOME.
      env: { ...process.env, HOME: work },
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });

    // A page that records what it reports: console errors and warnings,
    // script errors, CSP violations, requests to anywhere but the server.
    async function newPage({ colorScheme = 'light', size = viewport } = {}) {
      const page = await browser.newPage();
      page.setDefaultTimeout(WAIT_MS);
      await page.setViewport(size);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
      page.on('console', (message) => {
        if (message.type() !== 'error' && message.type() !== 'warn') return;
        const url = (message.location() && message.location().url) || '';
        problems.push(`console ${message.type()}: ${message.text()} ${url}`);
      });
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      page.on('request', (request) => {
        const url = request.url();
        if (!url.startsWith(`${origin}/`) && !url.startsWith('data:')) problems.push(`request outside the server: ${url}`);
      });
      await page.evaluateOnNewDocument(() => {
        window.__cspViolations = [];
        document.addEventListener('securitypolicyviolation', (event) => {
          window.__cspViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
        });
      });
      return page;
    }

    const page = await newPage();
    step('opening the page');
    await page.goto(address, { waitUntil: 'load', timeout: 30000 });
    await page.waitForSelector('.card');

    const s = {
      page, browser, origin, address, configPath, problems, newPage, stopServer, step, sleep, until, click,
      readConfig: () => fs.readFileSync(configPath, 'utf8'),
      cspViolations: (p = page) => p.evaluate(() => window.__cspViolations),
      // The card of the widget whose written key is `key`.
      async card(key, p = page) {
        for (const handle of await p.$$('.card')) {
          const text = await handle.$eval('.card-key', (node) => node.textContent).catch(() => null);
          if (text === key) return handle;
        }
        throw new Error(`no card for ${key}`);
      },
    };
    await body(s);
    clearTimeout(watchdog);
    await cleanup();
    step('passed');
  }

  run().catch(fail);
}

module.exports = { session, until, sleep, click, WAIT_MS };
