// A card: the frame every kind shares (label, key, tooltip, changed mark,
// reset, message) around the kind's own control.
import { domId, el } from '../dom.js';
import { kindFor } from '../kinds/index.js';
import { same, showValue } from '../values.js';

// `page` gives the card what lives outside it:
//   initialValue(id)  the widget's value when the page first saw it
//   moving(id)        whether the user's value is waiting or being written
//   write(id, value)  queues a value
export function buildCard(widget, page) {
  const controlId = domId(widget.id, 'control');
  const messageId = domId(widget.id, 'message');
  const tooltipId = domId(widget.id, 'tooltip');
  const editable = widget.enabled && widget.editable !== false;
  const describedBy = [widget.tooltip ? tooltipId : null, messageId].filter(Boolean).join(' ');

  const changed = el('span', { class: 'changed', text: 'changed', hidden: true });
  const reset = el('button', { type: 'button', class: 'button subtle reset', text: 'Reset', disabled: true });
  const message = el('p', { class: 'message', id: messageId });
  const busy = el('span', { class: 'saving', 'aria-hidden': 'true' });

  const kind = kindFor(widget.kind);
  const ctx = { widget, controlId, describedBy, editable, write: (value) => page.write(widget.id, value) };
  const control = kind.build(ctx);

  const isGroup = control.group === true;
  const title = isGroup
    ? el('h3', { class: 'card-label', id: domId(widget.id, 'label'), text: widget.label || widget.key })
    : el('label', { class: 'card-label', for: controlId, text: widget.label || widget.key });

  const badges = [];
  if (!widget.enabled) badges.push(el('span', { class: 'badge', text: 'disabled' }));
  else if (widget.editable === false) badges.push(el('span', { class: 'badge', text: 'read-only' }));

  const root = el('article', {
    class: 'card' + (control.wide ? ' wide' : '') + (editable ? '' : ' locked'),
    'data-kind': widget.kind,
    'data-widget': widget.id,
    'aria-labelledby': isGroup ? domId(widget.id, 'label') : undefined,
  },
  el('header', { class: 'card-head' },
    el('div', { class: 'card-title' },
      title,
      el('div', { class: 'card-meta' },
        el('code', { class: 'card-key', text: widget.key }),
        widget.line ? el('span', { class: 'card-line', text: 'line ' + widget.line }) : null,
        ...badges)),
    el('div', { class: 'card-actions' }, busy, changed, reset)),
  widget.tooltip ? el('p', { class: 'tooltip', id: tooltipId, text: widget.tooltip }) : null,
  widget.editable === false && widget.not_editable_reason
    ? el('p', { class: 'reason', text: 'Not editable here: ' + widget.not_editable_reason })
    : (!widget.enabled ? el('p', { class: 'reason', text: 'This widget is disabled in the file.' }) : null),
  control.root,
  message);

  let current = widget;
  reset.addEventListener('click', () => {
    const start = page.initialValue(current.id);
    control.set(start, current);
    page.write(current.id, start);
  });

  return {
    root,
    // Shows a widget's state; the control keeps what the user is doing
    // unless `force`.
    update(w, force) {
      current = w;
      if (force || (!page.moving(w.id) && !control.editing())) control.set(w.value, w);
      const start = page.initialValue(w.id);
      const differs = !same(w.value, start);
      changed.hidden = !differs;
      reset.disabled = !differs || !editable;
      reset.setAttribute('aria-label', 'Reset ' + (w.label || w.key) + ' to ' + showValue(start));
      root.classList.toggle('is-changed', differs);
    },
    setMessage(text) {
      message.textContent = text;
      root.classList.toggle('has-message', Boolean(text));
    },
    setBusy(on) { root.classList.toggle('is-saving', on); },
  };
}
