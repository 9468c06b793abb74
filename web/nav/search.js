// Finding a setting: the search box above the settings and its "Changed
// only" switch. A query is words; a widget matches when each word is in its
// label, written key, WezTerm setting name, description, note or section, in
// any case.
// `/` anywhere but in a field goes to the box, Escape there empties it and
// leaves it.
import { byId, el } from '../dom.js';

function words(query) {
  return String(query || '').toLowerCase().split(/\s+/).filter(Boolean);
}

function haystack(widget) {
  return [widget.label, widget.key, widget.setting, widget.description, widget.tooltip, widget.category]
    .filter((part) => typeof part === 'string').join('\n').toLowerCase();
}

// Whether `widget` matches `query` (an empty query matches everything).
export function matches(widget, query) {
  const wanted = words(query);
  if (wanted.length === 0) return true;
  const text = haystack(widget);
  return wanted.every((word) => text.includes(word));
}

// Puts `text` into `node`, each place a word of `query` occurs marked with
// <mark>; built from nodes, so the text is never read as markup.
export function showMarked(node, text, query) {
  const lower = text.toLowerCase();
  const hits = [];
  for (const word of words(query)) {
    for (let at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + word.length)) {
      hits.push([at, at + word.length]);
    }
  }
  hits.sort((a, b) => a[0] - b[0]);
  const parts = [];
  let done = 0;
  for (const [from, to] of hits) {
    if (to <= done) continue;
    const start = Math.max(from, done);
    if (start > done) parts.push(text.slice(done, start));
    parts.push(el('mark', { text: text.slice(start, to) }));
    done = to;
  }
  if (done < text.length) parts.push(text.slice(done));
  node.replaceChildren(...parts);
}

function typingInField(target) {
  if (!target || !(target instanceof Element)) return false;
  if (target.isContentEditable) return true;
  if (target.tagName === 'TEXTAREA' || target.tagName === 'SELECT') return true;
  if (target.tagName !== 'INPUT') return false;
  return !['checkbox', 'radio', 'range', 'button', 'submit', 'reset', 'color'].includes(target.type);
}

// `changed()` runs whenever the query or the switch changes.
export function createSearch(changed) {
  const input = byId('search');
  const onlyChanged = byId('changed-only');
  const result = byId('search-result');
  const noMatch = byId('no-match');

  input.addEventListener('input', () => changed());
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    const hadQuery = input.value !== '';
    input.value = '';
    if (hadQuery) changed();
    byId('widgets').focus({ preventScroll: true });
  });
  onlyChanged.addEventListener('click', () => {
    onlyChanged.setAttribute('aria-pressed', String(onlyChanged.getAttribute('aria-pressed') !== 'true'));
    changed();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== '/' || event.ctrlKey || event.metaKey || event.altKey) return;
    if (typingInField(event.target)) return;
    event.preventDefault();
    input.focus();
    input.select();
  });

  const clearButton = el('button', { type: 'button', class: 'button', text: 'Show all settings' });
  clearButton.addEventListener('click', () => {
    input.value = '';
    onlyChanged.setAttribute('aria-pressed', 'false');
    changed();
    input.focus();
  });
  const noMatchText = el('span');
  noMatch.replaceChildren(noMatchText, ' ', clearButton);

  return {
    query: () => input.value.trim(),
    changedOnly: () => onlyChanged.getAttribute('aria-pressed') === 'true',
    active() { return this.query() !== '' || this.changedOnly(); },
    clear() {
      input.value = '';
      onlyChanged.setAttribute('aria-pressed', 'false');
      changed();
    },
    // Says how the filter came out: `shown` of `total` cards.
    report(shown, total) {
      const filtering = this.active() && total > 0;
      noMatch.hidden = !filtering || shown > 0;
      if (filtering && shown === 0) {
        const q = this.query();
        noMatchText.textContent = q
          ? 'No setting matches “' + q + '”' + (this.changedOnly() ? ' among the changed ones.' : '.')
          : 'No setting has been changed yet.';
      }
      const text = !filtering ? '' : (shown === 1 ? '1 setting shown' : shown + ' settings shown');
      if (result.textContent !== text) result.textContent = text;
    },
  };
}
