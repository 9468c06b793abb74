#!/usr/bin/env node
// A big board in a real browser: a configuration of about 70 settings, as
// `dialsmith annotate` decorates it. The page shows a screenful of cards
// first and builds the rest after that first frame; once it is done the
// board must be exactly what one build would give: every card once, in its
// section, in the file's order, the counts right, and a search typed while
// it filled applied to every card.
//
//   node board_test.js DIALSMITH
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { isDeepStrictEqual } = require('node:util');
const { session } = require('./harness');
const { decoratedConfig } = require('./big_config');

const [dialsmith] = process.argv.slice(2);
if (!dialsmith) {
  console.error('usage: board_test.js DIALSMITH');
  process.exit(2);
}

const SETTINGS = 70;
const WEB = path.join(__dirname, '../../web');

// The cards on the page: each section with its cards (widget ids, in
// document order) and the counts it shows; the navigation's counts.
function board(page) {
  return page.evaluate(() => ({
    sections: [...document.querySelectorAll('.settings-section')].filter((s) => !s.hidden).map((s) => ({
      name: s.querySelector('.section-title span').textContent,
      count: Number.parseInt(s.querySelector('.section-count').textContent, 10),
      cards: [...s.querySelectorAll('.card')].filter((c) => !c.hidden).map((c) => c.dataset.widget),
    })),
    nav: [...document.querySelectorAll('#sections-list li')].filter((li) => !li.hidden)
      .map((li) => [li.querySelector('.nav-name').textContent,
        Number.parseInt(li.querySelector('.nav-count').textContent, 10)]),
    total: document.querySelectorAll('.card').length,
  }));
}

// What one build of `widgets` shows, with only the widgets `keep` accepts.
function expected(groups, keep = () => true) {
  const sections = groups
    .map((g) => ({ name: g.name, cards: g.widgets.filter(keep).map((w) => w.id) }))
    .filter((s) => s.cards.length > 0)
    .map((s) => ({ ...s, count: s.cards.length }));
  return { sections, nav: sections.map((s) => [s.name, s.count]) };
}

const { text, doc } = decoratedConfig(dialsmith, SETTINGS);
const config = { text, widgets: doc.widgets };
assert.ok(config.widgets.length >= SETTINGS * 0.9, `inspect lists ${config.widgets.length} widgets`);

session('board_test', { dialsmith, config }, async (s) => {
  const { page, until, step } = s;
  const { groupBySection } = await import(pathToFileURL(path.join(WEB, 'nav/sections.js')));
  const { matches } = await import(pathToFileURL(path.join(WEB, 'nav/search.js')));
  const groups = groupBySection(config.widgets);
  const all = config.widgets.length;

  step(`waiting for all ${all} cards`);
  await until('every card on the page', async () => (await board(page)).total === all);
  const whole = await board(page);
  assert.deepEqual({ sections: whole.sections, nav: whole.nav }, expected(groups),
    'every card once, in its section, in the file\'s order, with the counts');
  const ids = await page.$$eval('.card', (cards) => cards.map((c) => c.id));
  assert.equal(new Set(ids).size, all, 'no card twice');

  step('searching while the board fills');
  const query = 'tab bar';
  const fresh = await s.newPage();
  // Typed the moment the first cards are in the document, before the rest
  // is built: from a mutation observer installed before the page's scripts.
  await fresh.evaluateOnNewDocument((q) => {
    const watch = new MutationObserver(() => {
      if (!document.querySelector('.card')) return;
      watch.disconnect();
      window.__builtWhenTyped = document.querySelectorAll('.card').length;
      const search = document.getElementById('search');
      search.value = q;
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    watch.observe(document, { childList: true, subtree: true });
  }, query);
  await fresh.goto(s.address, { waitUntil: 'domcontentloaded', timeout: 30000 });
  const early = await until('the search typed', () => fresh.evaluate(() => window.__builtWhenTyped));
  assert.ok(early < all, `the search was typed while the board filled (${early} of ${all} cards were built)`);
  await until('the filled board', async () => (await board(fresh)).total === all);
  const want = expected(groups, (w) => matches(w, query));
  assert.ok(want.sections.length > 1, 'the query matches cards in several sections');
  let seen = null;
  await until('the search applied to every card', async () => {
    const now = await board(fresh);
    seen = { sections: now.sections, nav: now.nav };
    return isDeepStrictEqual(seen, want);
  }).catch((error) => {
    assert.deepEqual(seen, want, 'the search applied to every card');
    throw error;
  });
  step(`the search was typed with ${early} of ${all} cards built`);
  await fresh.close();

  assert.deepEqual(s.problems, [], 'no console error, page error or outside request');
  assert.deepEqual(await s.cspViolations(), [], 'no CSP violation');
});
