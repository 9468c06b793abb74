// The frame the scheme gallery and the font chooser share: a "Browse"
// button that opens a panel with a search box, an optional set of filter
// buttons, a count read out as it changes, and the virtual list itself.
//
// What the user had open, typed and filtered is kept per widget id in
// `memory`, so a card rebuilt under the user (the board rebuilds cards when
// the document's shape changes) comes back as it was.
import { el } from '../dom.js';
import { createVirtualList } from './virtual_list.js';

// options:
//   id          a prefix for element ids, unique on the page
//   widgetId    key of `memory`
//   memory      a Map shared by every build of the kind
//   openText    the button's text
//   what        the noun for the count, [one, many] ("scheme", "schemes")
//   searchLabel the search box's label
//   filters     optional [{ value, label }], the first one is the default
//   list        options of createVirtualList (pick and typed are added here)
//   sections(query, filter) -> [{ title, items }]
//   total()     how many there are without a filter
//   pick(item)  the user chose this item
//   editable    whether picking is allowed
export function createChooser(options) {
  const { id, widgetId, memory, openText, what, searchLabel, filters, sections, total, pick, editable } = options;
  const saved = memory.get(widgetId) || { open: false, query: '', filter: filters ? filters[0].value : null };
  memory.set(widgetId, saved);

  const panelId = id + '-panel';
  const button = el('button', {
    type: 'button', class: 'button browse', 'aria-expanded': 'false', 'aria-controls': panelId,
    disabled: !editable, text: openText,
  });
  // What the panel holds is built when it first opens: most pages never
  // open it, and a card with a closed chooser costs no more than its button.
  const panel = el('div', { class: 'chooser', id: panelId, hidden: true });
  let parts = null;
  let currentKey = null;

  function build() {
    const search = el('input', {
      type: 'search', id: id + '-search', class: 'chooser-search', autocomplete: 'off', spellcheck: 'false',
      placeholder: 'Search', 'aria-controls': id + '-list',
    });
    search.value = saved.query;
    const count = el('p', { class: 'chooser-count', role: 'status', 'aria-live': 'polite' });
    const empty = el('p', { class: 'chooser-empty', hidden: true });

    let filterBar = null;
    if (filters) {
      filterBar = el('div', { class: 'chooser-filters', role: 'radiogroup', 'aria-label': 'Show' });
      for (const filter of filters) {
        const radioId = id + '-filter-' + filter.value;
        const radio = el('input', { type: 'radio', id: radioId, name: id + '-filter', value: filter.value, class: 'segment-radio' });
        radio.checked = filter.value === saved.filter;
        radio.addEventListener('change', () => {
          if (!radio.checked) return;
          saved.filter = filter.value;
          refresh();
        });
        filterBar.append(radio, el('label', { for: radioId, class: 'segment', text: filter.label }));
      }
    }

    const list = createVirtualList({
      ...options.list,
      id: id + '-list',
      pick: (item) => { if (editable) pick(item); },
      typed: () => { search.focus(); },
    });
    list.setCurrent(currentKey);

    panel.replaceChildren(
      el('div', { class: 'chooser-bar' },
        el('label', { for: search.id, class: 'visually-hidden', text: searchLabel }),
        search, filterBar, count),
      list.root,
      empty);

    search.addEventListener('input', () => {
      saved.query = search.value;
      refresh();
    });
    search.addEventListener('keydown', (event) => {
      if (event.key === 'ArrowDown' || event.key === 'Enter') {
        event.preventDefault();
        if (list.count() > 0) list.root.focus();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        if (search.value) {
          search.value = '';
          saved.query = '';
          refresh();
        } else {
          close(true);
        }
      }
    });
    list.root.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        close(true);
      }
    });
    parts = { search, count, empty, list };
  }

  // Filters and renders at once: one keystroke is one synchronous pass.
  function refresh(keep = false) {
    const { count, empty, list } = parts;
    const shown = list.show(sections(saved.query.trim().toLowerCase(), saved.filter), keep);
    const all = total();
    const noun = (n) => (n === 1 ? what[0] : what[1]);
    count.textContent = shown === all ? `${all} ${noun(all)}` : `${shown} of ${all} ${noun(all)}`;
    empty.hidden = shown > 0;
    const query = saved.query.trim();
    empty.textContent = shown > 0 ? '' : (query || saved.filter !== (filters ? filters[0].value : null)
      ? `No ${what[1]} match${query ? ` “${query}”` : ''}.`
      : `No ${what[1]} to show.`);
    list.root.hidden = shown === 0;
  }

  function open() {
    if (!parts) build();
    saved.open = true;
    panel.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    button.classList.add('is-open');
    refresh();
    // The current item in the middle of the list; a panel restored while its
    // card is being built waits until it is on the page.
    const centre = () => parts.list.revealCurrent();
    if (panel.isConnected && parts.list.root.clientWidth > 0) centre();
    else requestAnimationFrame(centre);
  }

  function close(focusButton) {
    saved.open = false;
    panel.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    button.classList.remove('is-open');
    if (focusButton) button.focus();
  }

  button.addEventListener('click', () => {
    if (saved.open) close(false);
    else {
      open();
      parts.search.focus();
    }
  });

  if (saved.open && editable) open();

  return {
    button,
    panel,
    // Re-filters with what is typed (after the items themselves changed).
    refresh: () => { if (saved.open && parts) refresh(true); },
    // As when opened: filtered afresh and the current item in the middle
    // (once the items have arrived).
    reload: () => { if (saved.open) open(); },
    setCurrent(key) {
      currentKey = key;
      if (parts) parts.list.setCurrent(key);
    },
    isOpen: () => saved.open,
  };
}
