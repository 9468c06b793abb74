// The font chooser: the families installed on this machine, monospaced ones
// first, each name written in its own face (the browser runs where the
// server does, so it has the same fonts), searchable.
import { el } from '../dom.js';
import { createChooser } from './chooser.js';

const memory = new Map(); // widget id -> what the user had open (see chooser.js)

// A family as a CSS font-family value, falling back to the page's own faces.
export function familyStack(name, monospaced) {
  return JSON.stringify(String(name)) + (monospaced ? ', monospace' : ', sans-serif');
}

function row(item) {
  const name = el('span', { class: 'font-name', text: item.name });
  name.style.fontFamily = familyStack(item.name, item.monospaced);
  return el('span', { class: 'font-option' },
    name,
    el('span', { class: 'font-current', 'aria-hidden': 'true', text: 'current' }));
}

// options: { id, widgetId, editable, pick(name) }
// Returns { button, panel, setFamilies([{ name, monospaced }]), setCurrent(name) }.
export function createFontChooser({ id, widgetId, editable, pick }) {
  let families = [];
  const chooser = createChooser({
    id,
    widgetId,
    memory,
    editable,
    openText: 'Browse fonts',
    what: ['font', 'fonts'],
    searchLabel: 'Search installed fonts by name',
    list: {
      label: 'Installed fonts',
      minItemWidth: 300,
      rowHeight: 46,
      headingHeight: 30,
      gap: 6,
      maxHeight: 'min(336px, 55vh)',
      keyOf: (item) => item.name,
      render: row,
    },
    sections(query) {
      const keep = (item) => query === '' || item.hay.includes(query);
      return [
        { title: 'Monospaced', items: families.filter((f) => f.monospaced && keep(f)) },
        { title: 'Other', items: families.filter((f) => !f.monospaced && keep(f)) },
      ];
    },
    total: () => families.length,
    pick: (item) => pick(item.name),
  });

  return {
    button: chooser.button,
    panel: chooser.panel,
    setFamilies(list) {
      families = list.map((f) => ({ ...f, hay: f.name.toLowerCase() }));
      chooser.reload();
    },
    setCurrent: (name) => chooser.setCurrent(name),
  };
}
