// The document on the page: the file name, the problems, the scan error and
// one card per widget, in sections, filtered by the search.
import { afterFrame, byId, domId } from '../dom.js';
import { bringIntoView, createSections, groupBySection } from '../nav/sections.js';
import { createSearch, matches } from '../nav/search.js';
import { announce } from '../status.js';
import { same } from '../values.js';
import { buildCard } from './card.js';
import { problemItems, renderProblems } from './problems.js';

// What the cards are built from, leaving out values; cards are rebuilt only
// when this changes, so focus and typing survive ordinary updates.
function shapeOf(doc) {
  if (doc.error) return 'error';
  return JSON.stringify(doc.widgets.map((w) => {
    const rd = { ...(w.render_data && w.render_data[w.kind]) };
    // What follows the value (a scheme's palette, a font's family) changes no control.
    delete rd.current_value; delete rd.current_theme; delete rd.parsed_color;
    delete rd.palette; delete rd.known; delete rd.family;
    return [w.id, w.kind, w.key, w.setting, w.label, w.tooltip, w.description, w.category, w.default,
      w.documentation, w.enabled, w.editable, w.not_editable_reason, w.line, rd];
  }));
}

// Cards built before the first frame (more than a tall window shows), and
// in each task after it.
const FIRST_CARDS = 8;
const BATCH_CARDS = 48;

// `queue` gives { write(id, value, options), moving(id) }.
export function createBoard(queue) {
  const initial = new Map();    // widget id -> value when the page first saw it
  const cards = new Map();      // widget id -> card (see buildCard)
  let shape = '';
  let doc = { widgets: [], problems: [] };
  let session = null;           // doc.session when the server keeps one

  const page = {
    write: (id, value, options) => queue.write(id, value, options),
    moving: (id) => queue.moving(id),
    // The session's own record wins over what this page happened to see first.
    openingValue(id) {
      if (session && session.opening && Object.hasOwn(session.opening, id)) return session.opening[id];
      return initial.get(id);
    },
    isChanged(w) {
      if (session && Array.isArray(session.yours)) return session.yours.includes(w.id);
      return initial.has(w.id) && !same(w.value, initial.get(w.id));
    },
  };

  const sections = createSections();
  const search = createSearch(() => applyFilter());

  // Shows the cards that match the search; a card holding the focus stays,
  // so "Changed only" does not take away the card the user is resetting.
  function applyFilter() {
    const query = search.query();
    const onlyChanged = search.changedOnly();
    const inFocus = document.activeElement;
    let visible = null;
    if (search.active()) {
      visible = new Set();
      for (const w of doc.widgets || []) {
        const card = cards.get(w.id);
        if (!card) continue;
        const keep = matches(w, query) && (!onlyChanged || card.changed());
        if (keep || (inFocus && inFocus !== document.body && card.root.contains(inFocus) && !card.root.hidden)) {
          visible.add(w.id);
        }
      }
    }
    for (const card of cards.values()) card.mark(query);
    const shown = sections.filter(visible);
    search.report(shown, (doc.widgets || []).length);
  }

  // What the document says about the cards besides their values: the
  // problems, on each card and in the list, and the search's filter.
  function decorate() {
    const problems = renderProblems(doc, { reveal, cardId: (id) => domId(id, 'card') });
    // A value the decorator refuses is already said on the card, louder.
    const refused = new Set((doc.widgets || []).filter((w) => w.value_problem).map((w) => w.id));
    for (const [id, card] of cards) {
      const own = (problems.byWidget.get(id) || []).filter((p) => !(refused.has(id) && p.kind === 'widget_failed'));
      card.setProblems(problemItems(own));
    }
    applyFilter();
    return problems;
  }

  // Brings a widget's card into view, clearing a filter that hides it.
  function reveal(id) {
    finishBuild();
    const card = cards.get(id);
    if (!card) return;
    if (card.root.hidden) search.clear();
    bringIntoView(card.root);
  }

  // A board of many cards is built a screenful first: those cards are on
  // screen in the first frame, and the rest follow a batch per task after
  // it, so the page shows something at once and stays responsive while it
  // fills. `rest` holds what is left of the build under way, if any.
  let rest = null;

  function buildCards(widgets) {
    for (const w of widgets) {
      const card = buildCard(w, page);
      cards.set(w.id, card);
      card.update(w, true);
    }
  }

  function rebuild(next) {
    const focused = document.activeElement && document.activeElement.id;
    rest = null;
    cards.clear();
    if (next.error) { sections.clear(); return; }
    const groups = groupBySection(next.widgets);
    const ordered = groups.flatMap((g) => g.widgets);
    buildCards(ordered.slice(0, FIRST_CARDS));
    sections.build(groups, (id) => cards.get(id)?.root);
    if (focused && byId(focused)) byId(focused).focus({ preventScroll: true });
    if (ordered.length <= FIRST_CARDS) return;
    const build = { left: ordered.slice(FIRST_CARDS), focused };
    rest = build;
    afterFrame(() => { if (rest === build) fillSome(build); });
  }

  // Builds the next batch of `build` (all that is left with `all`), and
  // the batch after it in a task of its own. Every batch is placed in its
  // section and shown as the document asks (problems, search), as if it had
  // been built with the rest.
  function fillSome(build, all = false) {
    const batch = all ? build.left : build.left.slice(0, BATCH_CARDS);
    build.left = build.left.slice(batch.length);
    buildCards(batch);
    sections.fill((id) => cards.get(id)?.root);
    decorate();
    if (build.focused && byId(build.focused) && document.activeElement === document.body) {
      byId(build.focused).focus({ preventScroll: true });
    }
    if (build.left.length === 0) rest = null;
    else afterFrame(() => { if (rest === build) fillSome(build); });
  }

  // Whatever the page does next with the cards needs all of them.
  function finishBuild() {
    if (rest) fillSome(rest, true);
  }

  return {
    // Shows a document. `force` puts every control back to the file's value,
    // even one the user is moving.
    show(next, force) {
      doc = next;
      session = next.session && typeof next.session === 'object' ? next.session : null;
      byId('file').textContent = next.file || '';
      if (next.file) document.title = next.file + ' · dialsmith tuner';

      const broken = Boolean(next.error);
      byId('scan-error').hidden = !broken;
      byId('scan-error-text').textContent = broken ? next.error : '';
      byId('widgets').hidden = broken;
      byId('toolbar').hidden = broken || (next.widgets || []).length === 0;
      byId('empty').hidden = broken || next.widgets.length > 0;

      for (const w of next.widgets || []) {
        if (!initial.has(w.id)) initial.set(w.id, w.value);
      }

      const nextShape = shapeOf(next);
      if (nextShape !== shape) {
        shape = nextShape;
        rebuild(next);
      } else {
        finishBuild();
        for (const w of next.widgets) {
          const card = cards.get(w.id);
          if (card) card.update(w, force || false);
        }
      }

      const problems = decorate();
      if (problems.newlyFailed) announce('WezTerm cannot load this file', 'error');
    },
    card: (id) => cards.get(id),
    cards: () => cards.values(),
  };
}
