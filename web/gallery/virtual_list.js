// A listbox of many options laid out in a grid, that keeps only the rows on
// screen (and a few either side) in the DOM: a spacer of the full height
// holds the rows at their offsets, and scrolling re-renders on the next
// animation frame. A thousand colour schemes then cost a few dozen tiles.
//
// Rows have fixed heights (one for option rows, one for section headings),
// so every offset is known without measuring; the alternative, measuring
// real tiles, would need them all in the DOM once.
//
// The focus stays on the listbox and aria-activedescendant names the active
// option; that option is always rendered, because making an option active
// scrolls it into view and renders before the attribute is set.
import { el } from '../dom.js';

const OVERSCAN_PX = 240;
const SPACER_MARGIN_PX = 6; // .vlist-spacer's margin in gallery.css

// options:
//   id            prefix of the option ids (unique on the page)
//   label         accessible name of the listbox
//   minItemWidth  an option's narrowest width; the column count follows
//   rowHeight     height of an option row, gap included
//   headingHeight height of a section heading row
//   gap           space between options in a row
//   maxHeight     the list's greatest height (CSS length)
//   keyOf(item)   a unique text per item
//   render(item)  the option's content (an element), made once per showing
//   pick(item)    the user chose this item (click, Enter, Space)
//   typed(event)  a printable key pressed on the list (to move to a search box)
export function createVirtualList(options) {
  const { id, label, minItemWidth, rowHeight, headingHeight, gap = 0, maxHeight, keyOf, render, pick, typed } = options;
  const spacer = el('div', { class: 'vlist-spacer', role: 'none' });
  const root = el('div', {
    class: 'vlist', id, role: 'listbox', tabindex: '0', 'aria-label': label, 'aria-orientation': 'vertical',
  }, spacer);

  let sections = [];         // [{ title, items }]
  let rows = [];             // [{ top, height, heading } | { top, height, first, count }]
  let items = [];            // every item in order
  let place = [];            // item index -> its row index
  const indexOf = new Map(); // key -> item index
  let columns = 1;
  let current = null;        // key of the selected (current) item
  let active = -1;           // index of the active item
  let shown = new Map();     // key -> option element now in the DOM
  let reusable = new Map();  // key -> option element of the previous layout
  let rowNodes = new Map();  // row index -> its element now in the DOM
  let painted = null;        // { from, to }: the rows in the DOM
  let frame = 0;
  let width = 0;

  const optionId = (index) => id + '-o' + index;

  function layout() {
    // Option elements are kept for reuse; rows are built afresh.
    reusable = shown;
    shown = new Map();
    rowNodes = new Map();
    painted = null;
    spacer.replaceChildren();
    rows = [];
    items = [];
    place = [];
    indexOf.clear();
    let top = 0;
    for (const section of sections) {
      if (section.items.length === 0) continue;
      if (section.title) {
        rows.push({ top, height: headingHeight, heading: section.title });
        top += headingHeight;
      }
      for (let at = 0; at < section.items.length; at += columns) {
        const count = Math.min(columns, section.items.length - at);
        rows.push({ top, height: rowHeight, first: items.length, count });
        for (let k = 0; k < count; k += 1) {
          const item = section.items[at + k];
          indexOf.set(keyOf(item), items.length);
          items.push(item);
          place.push(rows.length - 1);
        }
        top += rowHeight;
      }
    }
    spacer.style.height = top + 'px';
    // No taller than its rows: a short list leaves no empty box below it.
    root.style.height = `min(${top + 2 * SPACER_MARGIN_PX}px, ${maxHeight})`;
  }

  // The first row whose bottom is below `y`.
  function rowAt(y) {
    let low = 0;
    let high = rows.length - 1;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (rows[mid].top + rows[mid].height <= y) low = mid + 1;
      else high = mid;
    }
    return low;
  }

  function optionFor(index) {
    const item = items[index];
    const key = keyOf(item);
    // An element is reused for the same item only: an item that changed
    // (a palette learnt since) is drawn again.
    let node = reusable.get(key);
    if (!node || items[index] !== node.vItem) {
      node = el('div', { role: 'option', class: 'vlist-option' }, render(item));
      node.dataset.key = key;
      node.vItem = item;
      node.addEventListener('click', () => {
        const at = indexOf.get(key);
        if (at === undefined) return;
        setActive(at, false);
        root.focus({ preventScroll: true });
        pick(items[at]);
      });
    }
    node.id = optionId(index);
    node.setAttribute('aria-selected', key === current ? 'true' : 'false');
    node.setAttribute('aria-posinset', String(index + 1));
    node.setAttribute('aria-setsize', String(items.length));
    node.classList.toggle('is-active', index === active);
    return node;
  }

  // Puts the rows near the visible part into the DOM. Rows that stay are
  // left alone, so a scroll within the same rows costs nothing and one that
  // moves a row in or out touches that row only.
  function paint() {
    frame = 0;
    if (rows.length === 0) {
      spacer.replaceChildren();
      rowNodes = new Map();
      shown = new Map();
      painted = null;
      return;
    }
    const from = rowAt(Math.max(0, root.scrollTop - OVERSCAN_PX));
    const to = rowAt(root.scrollTop + (root.clientHeight || 400) + OVERSCAN_PX);
    if (painted && painted.from === from && painted.to === to) return;
    for (const [r, node] of rowNodes) {
      if (r < from || r > to) {
        node.remove();
        rowNodes.delete(r);
        for (const option of node.querySelectorAll('[role="option"]')) shown.delete(option.dataset.key);
      }
    }
    const before = [];
    const after = [];
    const oldFirst = painted && rowNodes.size > 0 ? Math.max(from, painted.from) : Infinity;
    for (let r = from; r <= to; r += 1) {
      if (rowNodes.has(r)) continue;
      const node = rowNode(rows[r]);
      rowNodes.set(r, node);
      (r < oldFirst ? before : after).push(node);
    }
    spacer.prepend(...before);
    spacer.append(...after);
    painted = { from, to };
  }

  function rowNode(row) {
    let node;
    if (row.heading) {
      // The heading is seen, not announced: each option in a file's own
      // section says so in its own name.
      node = el('div', { class: 'vlist-heading', role: 'none', 'aria-hidden': 'true', text: row.heading });
    } else {
      node = el('div', { class: 'vlist-row', role: 'none' });
      node.style.gridTemplateColumns = `repeat(${columns}, minmax(0, 1fr))`;
      node.style.gap = gap + 'px';
      for (let k = 0; k < row.count; k += 1) {
        const option = optionFor(row.first + k);
        shown.set(option.dataset.key, option);
        node.append(option);
      }
    }
    node.style.transform = `translateY(${row.top}px)`;
    node.style.height = (row.heading ? row.height : row.height - gap) + 'px';
    return node;
  }

  function schedule() {
    if (!frame) frame = requestAnimationFrame(paint);
  }

  function columnsFor(w) {
    return Math.max(1, Math.floor((w + gap) / (minItemWidth + gap)));
  }

  // Scrolls so that item `index` is in view, then renders.
  function reveal(index, center) {
    if (index < 0 || index >= items.length) return;
    const row = rows[place[index]];
    const height = root.clientHeight;
    const inset = spacer.offsetTop; // the list's own padding above the rows
    // The heading above the first row of a section scrolls in with it.
    const previous = rows[place[index] - 1];
    const top = (previous && previous.heading ? previous.top : row.top) + inset;
    const bottom = row.top + row.height + 2 * inset;
    if (center) root.scrollTop = Math.max(0, row.top + inset - (height - row.height) / 2);
    else if (top - inset < root.scrollTop) root.scrollTop = top - inset;
    else if (bottom > root.scrollTop + height) root.scrollTop = bottom - height;
    paint();
  }

  function setActive(index, scroll = true) {
    if (items.length === 0) {
      active = -1;
      root.removeAttribute('aria-activedescendant');
      return;
    }
    active = Math.max(0, Math.min(items.length - 1, index));
    if (scroll) reveal(active, false);
    for (const [key, node] of shown) node.classList.toggle('is-active', indexOf.get(key) === active);
    if (shown.has(keyOf(items[active]))) root.setAttribute('aria-activedescendant', optionId(active));
    else root.removeAttribute('aria-activedescendant');
  }

  // The item in the row `step` rows away, at the same column: past a
  // heading to the next section, and no further than the first or last row
  // (every heading has a row of items after it).
  function vertical(step) {
    if (active < 0) return 0;
    const column = active - rows[place[active]].first;
    const sign = step > 0 ? 1 : -1;
    let r = Math.max(0, Math.min(rows.length - 1, place[active] + step));
    while (rows[r].heading) r = r + sign >= 0 && r + sign < rows.length ? r + sign : r - sign;
    return rows[r].first + Math.min(column, rows[r].count - 1);
  }

  root.addEventListener('scroll', schedule, { passive: true });
  root.addEventListener('focus', () => {
    if (active < 0 && items.length > 0) setActive(current !== null && indexOf.has(current) ? indexOf.get(current) : 0);
  });
  root.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const visibleRows = Math.max(1, Math.floor(root.clientHeight / rowHeight) - 1);
    let next = null;
    switch (event.key) {
      case 'ArrowRight': next = active + 1; break;
      case 'ArrowLeft': next = active - 1; break;
      case 'ArrowDown': next = vertical(1); break;
      case 'ArrowUp': next = vertical(-1); break;
      case 'PageDown': next = vertical(visibleRows); break;
      case 'PageUp': next = vertical(-visibleRows); break;
      case 'Home': next = 0; break;
      case 'End': next = items.length - 1; break;
      case 'Enter':
      case ' ':
        if (active >= 0 && active < items.length) {
          event.preventDefault();
          pick(items[active]);
        }
        return;
      default:
        if (typed && event.key.length === 1) typed(event);
        return;
    }
    event.preventDefault();
    if (items.length > 0) setActive(next);
  });

  // The column count follows the width; a new count is a new layout.
  const resize = new ResizeObserver(() => {
    const w = spacer.clientWidth;
    if (w === 0 || w === width) return;
    width = w;
    const activeKey = active >= 0 && items[active] ? keyOf(items[active]) : null;
    const count = columnsFor(w);
    if (count !== columns) {
      columns = count;
      layout();
      if (activeKey !== null) active = indexOf.get(activeKey) ?? -1;
    }
    paint();
  });
  resize.observe(root);

  return {
    root,
    // Replaces the items and renders at once. A new filter starts at the
    // top with the first match active; with `keep`, the active item stays
    // where it is if it is still listed.
    show(nextSections, keep = false) {
      const activeKey = keep && active >= 0 && items[active] ? keyOf(items[active]) : null;
      sections = nextSections;
      if (spacer.clientWidth > 0) columns = columnsFor(spacer.clientWidth);
      layout();
      const kept = activeKey !== null && indexOf.has(activeKey);
      if (!kept) root.scrollTop = 0;
      active = kept ? indexOf.get(activeKey) : (items.length > 0 ? 0 : -1);
      paint();
      setActive(active, kept);
      return items.length;
    },
    // Marks the current item (aria-selected).
    setCurrent(key) {
      current = key;
      for (const [k, node] of shown) node.setAttribute('aria-selected', k === current ? 'true' : 'false');
    },
    // Makes the current item active and scrolls it to the middle.
    revealCurrent() {
      if (spacer.clientWidth > 0) {
        width = spacer.clientWidth;
        const count = columnsFor(width);
        if (count !== columns) { columns = count; layout(); }
      }
      if (current !== null && indexOf.has(current)) {
        active = indexOf.get(current);
        reveal(active, true);
        setActive(active, false);
      } else {
        paint();
        setActive(0, false);
      }
    },
    activeItem: () => (active >= 0 ? items[active] : null),
    count: () => items.length,
  };
}
