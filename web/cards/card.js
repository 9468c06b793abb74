// A card: the frame every kind shares around the kind's own control: label,
// key, what the setting does, a link to WezTerm's page about it, its default,
// the changed mark, the resets, the problems and the message.
import { domId, el } from '../dom.js';
import { kindFor } from '../kinds/index.js';
import { showMarked } from '../nav/search.js';
import { same, showValue } from '../values.js';

// WezTerm's default, given as Lua text: { text } to show, plus { value }
// when it is a literal the page can write (a number, true/false or a
// quoted string; not nil, None, a table or a call).
export function parseDefault(lua) {
  if (typeof lua !== 'string' || lua.trim() === '') return null;
  const text = lua.trim();
  if (/^-?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$/.test(text)) return { text, value: Number(text) };
  if (text === 'true' || text === 'false') return { text, value: text === 'true' };
  const quoted = /^"((?:[^"\\\n]|\\["'\\])*)"$/.exec(text) || /^'((?:[^'\\\n]|\\["'\\])*)'$/.exec(text);
  if (quoted) {
    const value = quoted[1].replace(/\\(["'\\])/g, '$1');
    return { text: value === '' ? '""' : value, value };
  }
  // A string with other escapes is shown as written and not offered.
  return { text };
}

// Whether the card can write `def` for widget `w`: the same type as its
// value, inside a slider's range, one of a closed list's options.
function writable(def, w) {
  if (!def || !('value' in def)) return false;
  if (w.value !== null && w.value !== undefined && typeof w.value !== typeof def.value) return false;
  const slider = w.kind === 'slider' && w.render_data && w.render_data.slider;
  if (slider && typeof def.value === 'number' &&
      ((typeof slider.min === 'number' && def.value < slider.min) ||
       (typeof slider.max === 'number' && def.value > slider.max))) return false;
  const select = w.kind === 'select' && w.render_data && w.render_data.select;
  if (select && Array.isArray(select.options) && !select.allow_custom &&
      !select.options.includes(def.value)) return false;
  return true;
}

// `page` gives the card what lives outside it:
//   openingValue(id)           the widget's value when this session began
//   isChanged(w)               whether the page changed the widget in this session
//   moving(id)                 whether the user's value is waiting or being written
//   write(id, value, options)  queues a value; options ({ settled }) go on to
//                              the write queue untouched
export function buildCard(widget, page) {
  const controlId = domId(widget.id, 'control');
  const messageId = domId(widget.id, 'message');
  const tooltipId = domId(widget.id, 'tooltip');
  const descriptionId = domId(widget.id, 'description');
  const problemId = domId(widget.id, 'value-problem');
  const problemsId = domId(widget.id, 'problems');
  const titleId = domId(widget.id, 'label');
  const editable = widget.enabled && widget.editable !== false;
  const label = widget.label || widget.key;
  const note = widget.tooltip && widget.tooltip !== widget.description ? widget.tooltip : null;
  const describedBy = [widget.description ? descriptionId : null, note ? tooltipId : null, problemId, problemsId,
    messageId].filter(Boolean).join(' ');

  const changed = el('span', { class: 'changed', text: 'changed', hidden: true });
  const reset = el('button', { type: 'button', class: 'button subtle reset', text: 'Reset', disabled: true });
  const message = el('p', { class: 'message', id: messageId });
  const valueProblem = el('p', { class: 'value-problem', id: problemId, hidden: true });
  const problemList = el('ul', { class: 'card-problems', id: problemsId, hidden: true });
  const busy = el('span', { class: 'saving', 'aria-hidden': 'true' });

  const kind = kindFor(widget.kind);
  const ctx = { widget, controlId, describedBy, editable,
    write: (value, options) => page.write(widget.id, value, options) };
  const control = kind.build(ctx);

  const isGroup = control.group === true;
  const title = isGroup
    ? el('h3', { class: 'card-label', id: titleId, text: label })
    : el('label', { class: 'card-label', id: titleId, for: controlId, text: label });
  const key = el('code', { class: 'card-key', text: widget.key });

  const badges = [];
  if (!widget.enabled) badges.push(el('span', { class: 'badge', text: 'disabled' }));
  else if (widget.editable === false) badges.push(el('span', { class: 'badge', text: 'read-only' }));

  const def = parseDefault(widget.default);
  const toDefault = el('button', { type: 'button', class: 'button subtle reset-default', hidden: true,
    text: 'Reset to WezTerm’s default', 'aria-describedby': titleId });
  const docs = widget.documentation
    ? el('a', { class: 'docs-link', href: widget.documentation, target: '_blank', rel: 'noopener noreferrer' },
      'WezTerm docs', el('span', { class: 'visually-hidden', text: ' for ' + label + ' (opens in a new tab)' }))
    : null;
  const foot = def || docs
    ? el('div', { class: 'card-foot' },
      def ? el('span', { class: 'card-default' }, 'Default: ', el('code', { text: def.text })) : null,
      toDefault, docs)
    : null;

  const root = el('article', {
    class: 'card' + (control.wide ? ' wide' : '') + (editable ? '' : ' locked'),
    id: domId(widget.id, 'card'),
    tabindex: '-1',
    'data-kind': widget.kind,
    'data-widget': widget.id,
    'data-category': widget.category || 'Other',
    'aria-labelledby': titleId,
  },
  el('header', { class: 'card-head' },
    el('div', { class: 'card-title' },
      title,
      el('div', { class: 'card-meta' },
        key,
        widget.line ? el('span', { class: 'card-line', text: 'line ' + widget.line }) : null,
        ...badges)),
    el('div', { class: 'card-actions' }, busy, changed, reset)),
  widget.description ? el('p', { class: 'description', id: descriptionId, text: widget.description }) : null,
  note ? el('p', { class: 'tooltip', id: tooltipId, text: note }) : null,
  valueProblem,
  problemList,
  widget.editable === false && widget.not_editable_reason
    ? el('p', { class: 'reason', text: 'Not editable here: ' + widget.not_editable_reason })
    : (!widget.enabled ? el('p', { class: 'reason', text: 'This widget is disabled in the file.' }) : null),
  control.root,
  message,
  foot);

  let current = widget;
  let isChanged = false;
  let marked = '';
  reset.addEventListener('click', () => {
    const start = page.openingValue(current.id);
    control.set(start, current);
    page.write(current.id, start);
  });
  toDefault.addEventListener('click', () => {
    control.set(def.value, current);
    page.write(current.id, def.value);
  });

  return {
    root,
    // Shows a widget's state; the control keeps what the user is doing
    // unless `force`.
    update(w, force) {
      current = w;
      if (force || (!page.moving(w.id) && !control.editing())) control.set(w.value, w);
      const start = page.openingValue(w.id);
      isChanged = page.isChanged(w);
      changed.hidden = !isChanged;
      reset.disabled = !isChanged || !editable || start === undefined;
      reset.setAttribute('aria-label', 'Reset ' + label + ' to ' + showValue(start));
      root.classList.toggle('is-changed', isChanged);
      toDefault.hidden = !editable || !writable(def, w) || same(def.value, w.value);
      const problem = typeof w.value_problem === 'string' && w.value_problem ? w.value_problem : '';
      valueProblem.textContent = problem;
      valueProblem.hidden = problem === '';
      root.classList.toggle('has-value-problem', problem !== '');
    },
    setMessage(text) {
      message.textContent = text;
      root.classList.toggle('has-message', Boolean(text));
    },
    setBusy(on) { root.classList.toggle('is-saving', on); },
    // The problems of the scan about this widget (elements from problems.js).
    setProblems(items) {
      problemList.replaceChildren(...items);
      problemList.hidden = items.length === 0;
      root.classList.toggle('has-problems', items.length > 0);
    },
    // Marks the words of a search in the label and the key.
    mark(query) {
      if (query === marked) return;
      marked = query;
      showMarked(title, label, query);
      showMarked(key, widget.key, query);
    },
    changed: () => isChanged,
  };
}
