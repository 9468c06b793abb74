// The settings in sections, one per category of WezTerm's reference, and
// the navigation that lists them: a sticky list on a wide window, a menu on
// a narrow one. The sections follow the filter of the search: a section with
// nothing to show hides, and the counts are those of the cards shown.
import { byId, el } from '../dom.js';

// The order a WezTerm user meets these topics in; categories the page does
// not know come after them by name, and "Other" always last.
const ORDER = ['Fonts', 'Colours', 'Window', 'Cursor', 'Tab bar', 'Scrollback', 'Input', 'Mouse', 'Bell',
  'Rendering', 'Launching', 'Multiplexing', 'Updates'];
const OTHER = 'Other';

function rank(name) {
  const at = ORDER.indexOf(name);
  if (at >= 0) return [0, at, ''];
  return name === OTHER ? [2, 0, ''] : [1, 0, name];
}

function compare(a, b) {
  const [ga, ia, na] = rank(a);
  const [gb, ib, nb] = rank(b);
  return ga - gb || ia - ib || na.localeCompare(nb);
}

// The widgets by section, in the order the page shows them; within a section
// the file's order.
export function groupBySection(widgets) {
  const groups = new Map();
  for (const w of widgets) {
    const name = (typeof w.category === 'string' && w.category.trim()) || OTHER;
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(w);
  }
  return [...groups.keys()].sort(compare).map((name) => ({ name, widgets: groups.get(name) }));
}

function slug(name) {
  return 'section-' + (name.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') || 'other');
}

function prefersLessMotion() {
  return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

// Scrolls to `target` and gives it the focus, so the keyboard goes on from there.
export function bringIntoView(target) {
  target.scrollIntoView({ block: 'start', behavior: prefersLessMotion() ? 'auto' : 'smooth' });
  target.focus({ preventScroll: true });
}

// "3", read out as "3 settings".
function showCount(node, n) {
  node.replaceChildren(String(n), el('span', { class: 'visually-hidden', text: n === 1 ? ' setting' : ' settings' }));
}

export function createSections() {
  const container = byId('widgets');
  const navList = byId('sections-list');
  const menu = byId('section-select');
  let sections = [];   // { name, id, root, heading, count, link, linkCount, option, cards: [{ id, root }] }

  // The section last gone to stays the current one while it is in view,
  // even when the page cannot scroll far enough to bring it to the top.
  let chosen = null;
  let chosenAt = 0;

  function go(section) {
    if (!section || section.root.hidden) return;
    chosen = section;
    chosenAt = performance.now();
    bringIntoView(section.heading);
    markCurrent();
  }

  menu.addEventListener('change', () => {
    go(sections.find((s) => s.id === menu.value));
    menu.value = '';
  });

  // The section at the top of the window is the current one in the navigation.
  let pending = false;
  function markCurrent() {
    pending = false;
    // Below the sticky bars, as the style sheet measures them.
    const line = (parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--sticky-offset')) || 0) + 32;
    let current = null;
    for (const s of sections) {
      if (s.root.hidden) continue;
      if (!current || s.root.getBoundingClientRect().top <= line) current = s;
    }
    if (chosen) {
      // While the page scrolls there it is on its way; afterwards it must be
      // in the upper half of the window.
      const top = chosen.root.getBoundingClientRect().top;
      const onTheWay = performance.now() - chosenAt < 1500;
      if (!chosen.root.hidden && (onTheWay || (top >= 0 && top < window.innerHeight / 2))) current = chosen;
      else chosen = null;
    }
    for (const s of sections) {
      if (s === current) s.link.setAttribute('aria-current', 'location');
      else s.link.removeAttribute('aria-current');
    }
  }
  window.addEventListener('scroll', () => {
    if (!pending) { pending = true; requestAnimationFrame(markCurrent); }
  }, { passive: true });

  return {
    // Lays out the cards: `groups` from groupBySection, `cardOf(id)` the card
    // element of a widget, or nothing for a card not built yet (fill() puts
    // it in later). The cards not built yet must come after those built, in
    // the groups' order.
    build(groups, cardOf) {
      chosen = null;
      sections = groups.map(({ name, widgets }) => {
        const id = slug(name);
        const count = el('span', { class: 'section-count' });
        const heading = el('h2', { class: 'section-title', id: id + '-title', tabindex: '-1' },
          el('span', { text: name }), count);
        const cards = widgets.map((w) => ({ id: w.id, root: cardOf(w.id) || null }));
        const list = el('div', { class: 'section-cards' }, ...cards.map((c) => c.root));
        const root = el('section', { class: 'settings-section', id, 'aria-labelledby': id + '-title' },
          heading, list);
        const linkCount = el('span', { class: 'nav-count' });
        const link = el('a', { class: 'nav-link', href: '#' + id },
          el('span', { class: 'nav-name', text: name }), linkCount);
        const section = { name, id, root, heading, list, count, link, linkCount, cards, item: el('li', {}, link),
          option: el('option', { value: id }) };
        link.addEventListener('click', (event) => { event.preventDefault(); go(section); });
        return section;
      });
      container.replaceChildren(...sections.map((s) => s.root));
      navList.replaceChildren(...sections.map((s) => s.item));
      menu.replaceChildren(el('option', { value: '', text: 'Go to a section…' }), ...sections.map((s) => s.option));
      byId('sections-nav').hidden = sections.length === 0;
      this.filter(null);
    },

    // Puts in the cards built since build(), each after those of its
    // section already in place.
    fill(cardOf) {
      for (const s of sections) {
        for (const c of s.cards) {
          if (c.root) continue;
          c.root = cardOf(c.id) || null;
          if (c.root) s.list.append(c.root);
        }
      }
    },

    // Shows the cards whose ids are in `visible` (all with null); returns
    // how many. A card not built yet counts as shown when all are.
    filter(visible) {
      let shown = 0;
      for (const s of sections) {
        let n = 0;
        for (const c of s.cards) {
          const on = !visible || visible.has(c.id);
          if (c.root) c.root.hidden = !on;
          if (on) n += 1;
        }
        shown += n;
        s.root.hidden = n === 0;
        s.item.hidden = n === 0;
        s.option.hidden = n === 0;
        s.option.disabled = n === 0;
        showCount(s.count, n);
        showCount(s.linkCount, n);
        s.option.textContent = s.name + ' (' + n + ')';
      }
      // Measured in the next frame: read now, the layout would be done twice
      // while the board is being built.
      if (!pending) { pending = true; requestAnimationFrame(markCurrent); }
      return shown;
    },

    clear() {
      chosen = null;
      sections = [];
      container.replaceChildren();
      navList.replaceChildren();
      menu.replaceChildren();
      byId('sections-nav').hidden = true;
    },
  };
}
