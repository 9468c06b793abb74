// The gallery's virtual list: which rows are in the DOM for a scroll offset,
// and where the arrow keys, Page Up/Down, Home and End take the active
// option in a grid with section headings. Its arithmetic lives inside the
// list, so the list runs here on a small stand-in for the few DOM calls it
// makes (no layout: heights and widths are set by the test).
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

class FakeNode {
  constructor(tag) {
    this.tagName = tag.toUpperCase();
    this.childNodes = [];
    this.parentNode = null;
    this.attributes = new Map();
    this.style = {};
    this.dataset = {};
    this.listeners = new Map();
    this.scrollTop = 0;
    this.clientHeight = 0;
    this.clientWidth = 0;
    this.offsetTop = 0;
    this.className = '';
    const classes = new Set();
    this.classList = {
      toggle: (name, on = !classes.has(name)) => { if (on) classes.add(name); else classes.delete(name); return on; },
      contains: (name) => classes.has(name),
    };
  }
  set textContent(text) { this.replaceChildren(); this.text = String(text); }
  get id() { return this.getAttribute('id') ?? ''; }
  set id(value) { this.setAttribute('id', value); }
  setAttribute(name, value) { this.attributes.set(name, String(value)); }
  getAttribute(name) { return this.attributes.has(name) ? this.attributes.get(name) : null; }
  removeAttribute(name) { this.attributes.delete(name); }
  adopt(nodes) {
    for (const node of nodes) {
      if (typeof node !== 'object') continue;
      node.remove();
      node.parentNode = this;
    }
    return nodes.filter((node) => typeof node === 'object');
  }
  append(...nodes) { this.childNodes.push(...this.adopt(nodes)); }
  prepend(...nodes) { this.childNodes.unshift(...this.adopt(nodes)); }
  replaceChildren(...nodes) {
    for (const child of this.childNodes) child.parentNode = null;
    this.childNodes = [];
    this.append(...nodes);
  }
  remove() {
    if (!this.parentNode) return;
    this.parentNode.childNodes = this.parentNode.childNodes.filter((child) => child !== this);
    this.parentNode = null;
  }
  descendants() { return this.childNodes.flatMap((child) => [child, ...child.descendants()]); }
  querySelectorAll(selector) {
    assert.equal(selector, '[role="option"]', 'the stand-in knows this one selector only');
    return this.descendants().filter((node) => node.getAttribute('role') === 'option');
  }
  addEventListener(type, fn) { this.listeners.set(type, [...(this.listeners.get(type) || []), fn]); }
  dispatch(type, event = {}) { for (const fn of this.listeners.get(type) || []) fn(event); }
  focus() { this.dispatch('focus'); }
}

let frames = [];
const observers = [];
globalThis.document = { createElement: (tag) => new FakeNode(tag) };
globalThis.requestAnimationFrame = (fn) => { frames.push(fn); return frames.length; };
globalThis.ResizeObserver = class {
  constructor(fn) { this.fn = fn; observers.push(this); }
  observe() {}
};

const { createVirtualList } = await import('../../web/gallery/virtual_list.js');

function flushFrames() {
  const due = frames;
  frames = [];
  for (const fn of due) fn();
}

const ROW = 50;
const HEADING = 30;

// A list `width` px wide (100 px per option: width / 100 columns) and
// `height` px high, showing `sections` ([title, count] pairs; items are
// "title-n").
function listOf(sections, { width = 400, height = 300 } = {}) {
  const picked = [];
  const typed = [];
  const list = createVirtualList({
    id: 'L', label: 'Schemes', minItemWidth: 100, rowHeight: ROW, headingHeight: HEADING, gap: 0,
    maxHeight: '60vh', keyOf: (item) => item, render: (item) => { const n = new FakeNode('span'); n.textContent = item; return n; },
    pick: (item) => picked.push(item), typed: (event) => typed.push(event.key),
  });
  const spacer = list.root.childNodes[0];
  spacer.clientWidth = width;
  list.root.clientHeight = height;
  list.show(sections.map(([title, count]) => ({ title, items: Array.from({ length: count }, (_, n) => title + '-' + n) })));
  const press = (key, mods = {}) => {
    let prevented = false;
    list.root.dispatch('keydown', { key, ...mods, preventDefault() { prevented = true; } });
    return prevented;
  };
  const rendered = () => list.root.querySelectorAll('[role="option"]').map((node) => node.dataset.key);
  const activeId = () => list.root.getAttribute('aria-activedescendant');
  return { list, spacer, picked, typed, press, rendered, activeId };
}

// Two sections, four columns:
//   heading "Yours"
//   Yours-0    Yours-1    Yours-2
//   heading "Built"
//   Built-0    Built-1    Built-2    Built-3
//   Built-4    Built-5    Built-6    Built-7
//   Built-8    Built-9
// Item n overall: Yours-0..2 are 0..2, Built-k is 3 + k.
const SECTIONS = [['Yours', 3], ['Built', 10]];
const item = (n) => (n < 3 ? 'Yours-' + n : 'Built-' + (n - 3));

const moves = [
  { name: 'down into the next section, past its heading, same column', from: 1, keys: ['ArrowDown'], to: 4 },
  { name: 'down within a section', from: 4, keys: ['ArrowDown'], to: 8 },
  { name: 'down onto a shorter last row: its last item', from: 10, keys: ['ArrowDown'], to: 12 },
  { name: 'down on the last row stays', from: 12, keys: ['ArrowDown'], to: 12 },
  { name: 'down from the third column into a full row', from: 2, keys: ['ArrowDown'], to: 5 },
  { name: 'up past a heading into the section above', from: 4, keys: ['ArrowUp'], to: 1 },
  { name: 'up from the last column onto a shorter row above', from: 6, keys: ['ArrowUp'], to: 2 },
  { name: 'up on the first row stays, though a heading is above it', from: 1, keys: ['ArrowUp'], to: 1 },
  { name: 'right runs on into the next section', from: 2, keys: ['ArrowRight'], to: 3 },
  { name: 'right at the end stays', from: 12, keys: ['ArrowRight'], to: 12 },
  { name: 'left at the start stays', from: 0, keys: ['ArrowLeft'], to: 0 },
  { name: 'left back across a row', from: 7, keys: ['ArrowLeft'], to: 6 },
  { name: 'End, then Home', from: 5, keys: ['End'], to: 12 },
  { name: 'Home', from: 9, keys: ['Home'], to: 0 },
  // 300 px show six rows of 50: a page is five.
  { name: 'Page Down beyond the end: the last row, same column', from: 0, keys: ['PageDown'], to: 11 },
  { name: 'Page Up beyond the top: the first row of items', from: 12, keys: ['PageUp'], to: 1 },
  { name: 'down, up across sections and down again comes back', from: 5, keys: ['ArrowDown', 'ArrowUp', 'ArrowUp', 'ArrowDown'], to: 5 },
];

test('the keys move the active option through the grid and its sections', () => {
  for (const m of moves) {
    const { list, press, activeId, rendered } = listOf(SECTIONS);
    press('Home');
    for (let n = 0; n < m.from; n += 1) press('ArrowRight');
    assert.equal(list.activeItem(), item(m.from), m.name + ': start');
    for (const key of m.keys) assert.equal(press(key), true, m.name + ': ' + key + ' is the list\'s');
    assert.equal(list.activeItem(), item(m.to), m.name);
    assert.equal(activeId(), 'L-o' + m.to, m.name + ': aria-activedescendant');
    assert.ok(rendered().includes(item(m.to)), m.name + ': the active option is in the DOM');
  }
});

test('Enter and Space pick the active option; a letter goes to `typed`; keys with a modifier are left alone', () => {
  const { list, press, picked, typed } = listOf(SECTIONS);
  press('ArrowDown');
  press('Enter');
  press(' ');
  assert.deepEqual(picked, ['Built-0', 'Built-0']);
  assert.equal(press('d'), false, 'a letter is not taken from the page');
  assert.deepEqual(typed, ['d']);
  for (const mods of [{ ctrlKey: true }, { altKey: true }, { metaKey: true }]) {
    assert.equal(press('ArrowDown', mods), false, JSON.stringify(mods));
  }
  assert.equal(list.activeItem(), 'Built-0', 'a key with a modifier moves nothing');
  press('Tab');
  assert.equal(list.activeItem(), 'Built-0');
});

test('an empty list: keys move nothing and pick nothing', () => {
  const { list, press, picked, activeId } = listOf([['Yours', 0], ['Built', 0]]);
  for (const key of ['ArrowDown', 'ArrowUp', 'ArrowRight', 'PageDown', 'End', 'Enter']) press(key);
  assert.equal(list.activeItem(), null);
  assert.deepEqual(picked, []);
  assert.equal(activeId(), null);
  assert.equal(list.count(), 0);
});

test('empty sections leave no heading behind: moves skip straight to the next items', () => {
  const { list, press } = listOf([['A', 2], ['Empty', 0], ['B', 5]]);
  press('ArrowDown');
  assert.equal(list.activeItem(), 'B-0');
  press('ArrowUp');
  assert.equal(list.activeItem(), 'A-0');
});

// One column, 2000 options of 50 px, a 300 px window: the rows in the DOM are
// those within 240 px of what is on screen.
test('only the rows near the scroll offset are in the DOM', () => {
  const { list, rendered } = listOf([['', 2000]], { width: 100 });
  const cases = [
    { scroll: 0, first: 0, last: Math.floor((300 + 240) / ROW) },
    { scroll: 10000, first: Math.floor((10000 - 240) / ROW), last: Math.floor((10000 + 300 + 240) / ROW) },
    { scroll: 10025, first: Math.floor((10025 - 240) / ROW), last: Math.floor((10025 + 300 + 240) / ROW) },
    { scroll: 2000 * ROW - 300, first: Math.floor((2000 * ROW - 300 - 240) / ROW), last: 1999 },
    { scroll: 120, first: 0, last: Math.floor((120 + 300 + 240) / ROW) },
  ];
  for (const c of cases) {
    list.root.scrollTop = c.scroll;
    list.root.dispatch('scroll');
    flushFrames();
    const keys = rendered().map((key) => Number(key.slice(1)));
    const expected = Array.from({ length: c.last - c.first + 1 }, (_, n) => c.first + n);
    assert.deepEqual(keys, expected, 'scrolled to ' + c.scroll);
  }
});

test('rows are placed at their offsets, headings included', () => {
  const { spacer } = listOf(SECTIONS);
  assert.equal(spacer.style.height, (2 * HEADING + 4 * ROW) + 'px');
  const tops = spacer.childNodes.map((row) => [row.text ?? row.childNodes.length, row.style.transform]);
  assert.deepEqual(tops, [
    ['Yours', 'translateY(0px)'],
    [3, `translateY(${HEADING}px)`],
    ['Built', `translateY(${HEADING + ROW}px)`],
    [4, `translateY(${2 * HEADING + ROW}px)`],
    [4, `translateY(${2 * HEADING + 2 * ROW}px)`],
    [2, `translateY(${2 * HEADING + 3 * ROW}px)`],
  ]);
});

test('a narrower list has fewer columns and keeps the active option', () => {
  const { list, spacer, press } = listOf(SECTIONS);
  for (let n = 0; n < 8; n += 1) press('ArrowRight');
  assert.equal(list.activeItem(), 'Built-5');
  spacer.clientWidth = 250;  // two columns
  for (const observer of observers) observer.fn();
  assert.equal(list.activeItem(), 'Built-5');
  press('ArrowDown');
  assert.equal(list.activeItem(), 'Built-7', 'two columns: down is two items on');
  press('ArrowUp');
  press('ArrowUp');
  press('ArrowUp');
  assert.equal(list.activeItem(), 'Built-1');
  press('ArrowUp');
  assert.equal(list.activeItem(), 'Yours-2', 'up past the heading, second column');
});
