// The list of problems the scan reported, above the cards.
import { byId, el } from '../dom.js';

export function renderProblems(doc) {
  const list = byId('problems-list');
  list.replaceChildren();
  const problems = (doc.problems || []).slice();
  for (const p of problems) {
    const where = p.line ? el('span', { class: 'problem-line', text: 'line ' + p.line }) : null;
    const detail = [];
    if (p.key) detail.push(el('code', { text: p.key }));
    if (p.decorator) detail.push(el('code', { class: 'problem-decorator', text: p.decorator }));
    list.append(el('li', { class: 'problem' },
      where,
      el('span', { class: 'problem-kind', text: (p.kind || 'problem').replace(/_/g, ' ') }),
      el('span', { class: 'problem-message', text: p.message || '' }),
      detail.length ? el('span', { class: 'problem-detail' }, ...detail) : null));
  }
  byId('problems-count').textContent = problems.length ? String(problems.length) : '';
  byId('problems').hidden = problems.length === 0;
}
