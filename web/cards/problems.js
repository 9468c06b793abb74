// The problems the scan reported: the list above the settings, each with a
// link to the card it is about; the same problems on their cards; and the
// banner that says WezTerm cannot load the file at all.
import { byId, el } from '../dom.js';

const CANNOT_LOAD = 'WezTerm cannot load this file';

// The widget a problem is about: the one on its line (the setting's or its
// decorator's), else the one with its key; null when there is none.
export function widgetOf(problem, widgets) {
  if (problem.line) {
    const onLine = widgets.find((w) => w.line === problem.line || w.decorator_line === problem.line);
    if (onLine) return onLine;
  }
  if (problem.key) return widgets.find((w) => w.key === problem.key) || widgets.find((w) => w.setting === problem.key) || null;
  return null;
}

// The message of the problem that says WezTerm cannot load the file, or null.
export function cannotLoad(problems) {
  const p = (problems || []).find((q) => q.kind === 'wezterm_error' && typeof q.message === 'string' &&
    q.message.startsWith(CANNOT_LOAD));
  return p ? p.message : null;
}

function kindText(p) {
  return (p.kind || 'problem').replace(/_/g, ' ');
}

// Shows the banner; true when it has just appeared.
function showBanner(message) {
  const banner = byId('load-error');
  const wasHidden = banner.hidden;
  banner.hidden = message === null;
  // "WezTerm cannot load this file: line 7: ..." is the heading plus the rest.
  const rest = message === null ? '' : message.slice(CANNOT_LOAD.length).replace(/^[\s:]+/, '');
  byId('load-error-text').textContent = rest ? rest.charAt(0).toUpperCase() + rest.slice(1) : '';
  return wasHidden && message !== null;
}

// Shows the problems of `doc`. `reveal(id)` brings the card of widget `id`
// into view; `cardId(id)` is the element id of that card. Returns
// { byWidget: Map(widget id -> [problem]), loadFailed: bool, newlyFailed: bool }.
// The list is built again only when what it shows changes, so a link
// keeps the focus across the updates of the file's values.
let shown = { key: null, byWidget: new Map() };

export function renderProblems(doc, { reveal, cardId }) {
  const widgets = doc.widgets || [];
  const problems = (doc.problems || []).slice();
  const key = JSON.stringify([problems, widgets.map((w) => [w.id, w.line, w.decorator_line, w.key, w.label])]);
  if (key === shown.key) {
    return { byWidget: shown.byWidget, loadFailed: cannotLoad(problems) !== null, newlyFailed: false };
  }
  const byWidget = new Map();
  const list = byId('problems-list');
  list.replaceChildren();
  for (const p of problems) {
    const widget = widgetOf(p, widgets);
    if (widget) {
      if (!byWidget.has(widget.id)) byWidget.set(widget.id, []);
      byWidget.get(widget.id).push(p);
    }
    let where = null;
    if (widget) {
      const text = (widget.label || widget.key) + (p.line ? ' · line ' + p.line : '');
      where = el('a', { class: 'problem-link', href: '#' + cardId(widget.id), text });
      where.addEventListener('click', (event) => { event.preventDefault(); reveal(widget.id); });
    } else if (p.line) {
      where = el('span', { class: 'problem-line', text: 'line ' + p.line });
    }
    const detail = [];
    if (p.key && !widget) detail.push(el('code', { text: p.key }));
    if (p.decorator) detail.push(el('code', { class: 'problem-decorator', text: p.decorator }));
    list.append(el('li', { class: 'problem', 'data-kind': p.kind || 'problem' },
      where,
      el('span', { class: 'problem-kind', text: kindText(p) }),
      el('span', { class: 'problem-message', text: p.message || '' }),
      detail.length ? el('span', { class: 'problem-detail' }, ...detail) : null));
  }
  byId('problems-count').textContent = problems.length ? String(problems.length) : '';
  byId('problems').hidden = problems.length === 0;

  shown = { key, byWidget };
  const message = cannotLoad(problems);
  const newlyFailed = showBanner(message);
  return { byWidget, loadFailed: message !== null, newlyFailed };
}

// The problems of one widget, as its card shows them.
export function problemItems(problems) {
  return problems.map((p) => el('li', { class: 'card-problem', 'data-kind': p.kind || 'problem' },
    el('span', { class: 'problem-kind', text: kindText(p) }), ' ', p.message || ''));
}
