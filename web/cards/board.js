// The document on the page: the file name, the problems, the scan error and
// one card per widget.
import { byId } from '../dom.js';
import { buildCard } from './card.js';
import { renderProblems } from './problems.js';

// What the cards are built from, leaving out values; cards are rebuilt only
// when this changes, so focus and typing survive ordinary updates.
function shapeOf(doc) {
  if (doc.error) return 'error';
  return JSON.stringify(doc.widgets.map((w) => {
    const rd = { ...(w.render_data && w.render_data[w.kind]) };
    delete rd.current_value; delete rd.current_theme; delete rd.parsed_color;
    return [w.id, w.kind, w.key, w.label, w.tooltip, w.enabled, w.editable, w.not_editable_reason, w.line, rd];
  }));
}

// `queue` gives { write(id, value), moving(id) }.
export function createBoard(queue) {
  const initial = new Map();    // widget id -> value when the page first saw it
  const cards = new Map();      // widget id -> card (see buildCard)
  let shape = '';

  const page = {
    write: (id, value) => queue.write(id, value),
    moving: (id) => queue.moving(id),
    initialValue: (id) => initial.get(id),
  };

  function rebuild(doc) {
    const focused = document.activeElement && document.activeElement.id;
    const container = byId('widgets');
    container.replaceChildren();
    cards.clear();
    if (doc.error) return;
    for (const w of doc.widgets) {
      const card = buildCard(w, page);
      cards.set(w.id, card);
      container.append(card.root);
      card.update(w, true);
    }
    if (focused && byId(focused)) byId(focused).focus();
  }

  return {
    // Shows a document. `force` puts every control back to the file's value,
    // even one the user is moving.
    show(next, force) {
      byId('file').textContent = next.file || '';
      if (next.file) document.title = next.file + ' · dialsmith tuner';
      renderProblems(next);

      const broken = Boolean(next.error);
      byId('scan-error').hidden = !broken;
      byId('scan-error-text').textContent = broken ? next.error : '';
      byId('widgets').hidden = broken;
      byId('empty').hidden = broken || next.widgets.length > 0;

      for (const w of next.widgets || []) {
        if (!initial.has(w.id)) initial.set(w.id, w.value);
      }

      const nextShape = shapeOf(next);
      if (nextShape !== shape) {
        shape = nextShape;
        rebuild(next);
      } else {
        for (const w of next.widgets) {
          const card = cards.get(w.id);
          if (card) card.update(w, force || false);
        }
      }
    },
    card: (id) => cards.get(id),
    cards: () => cards.values(),
  };
}
