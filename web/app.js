// The tuner page of `dialsmith serve`: one card per widget of the
// configuration file, each change written into the file through the API.
//
// The page talks to nothing but its own server:
//   GET /api/config         the inspect document plus its "version"
//   PUT /api/widgets/{id}   {"value", "version"} -> 200 new document, 422 {"error"},
//                           409 current document (the file changed meanwhile)
//   GET /api/events         Server-Sent Events, "version" on every new content
// The token of the address arrives as a cookie set with the page itself, so
// the address bar loses it at once.
'use strict';

(() => {
  if (new URLSearchParams(location.search).has('token')) {
    history.replaceState(null, '', location.pathname + location.hash);
  }

  // Writes of one widget are at least this far apart while a control moves.
  const WRITE_INTERVAL_MS = 100;
  const STATUS_CLEAR_MS = 4000;

  const $ = (id) => document.getElementById(id);

  // ---- state ----------------------------------------------------------------

  let doc = null;               // the document the controls show
  const initial = new Map();    // widget id -> value when the page first saw it
  const cards = new Map();      // widget id -> card (see buildCard)
  let shape = '';               // what the cards were built from, without values

  const pending = new Map();    // widget id -> latest value still to write
  const lastSent = new Map();   // widget id -> time of its last write
  let inFlight = null;          // { id } of the write under way
  let writeTimer = null;
  let refetchWanted = false;    // a new version was announced while writing
  let fetching = null;          // the GET /api/config under way

  // ---- small helpers --------------------------------------------------------

  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    if (props) {
      for (const [name, value] of Object.entries(props)) {
        if (value === undefined || value === null || value === false) continue;
        if (name === 'class') node.className = value;
        else if (name === 'text') node.textContent = value;
        else if (name in node && typeof value !== 'string') node[name] = value;
        else node.setAttribute(name, value === true ? '' : value);
      }
    }
    for (const child of children) {
      if (child !== null && child !== undefined && child !== false) node.append(child);
    }
    return node;
  }

  function same(a, b) { return JSON.stringify(a) === JSON.stringify(b); }

  function domId(widgetId, part) {
    return 'w-' + String(widgetId).replace(/[^A-Za-z0-9_-]/g, '_') + '-' + part;
  }

  function showValue(value) {
    return typeof value === 'string' ? JSON.stringify(value) : String(value);
  }

  let statusTimer = null;
  function announce(text, tone) {
    const status = $('status');
    status.textContent = text;
    status.dataset.tone = tone || 'info';
    status.classList.add('visible');
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => status.classList.remove('visible'), STATUS_CLEAR_MS);
  }

  function notice(text) {
    $('notice-text').textContent = text;
    $('notice').hidden = false;
  }

  function setConnection(state, text) {
    $('connection').dataset.state = state;
    $('connection-text').textContent = text;
  }

  // ---- API ------------------------------------------------------------------

  async function api(method, path, body) {
    const init = { method, credentials: 'same-origin', headers: { Accept: 'application/json' }, cache: 'no-store' };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const response = await fetch(path, init);
    let data = null;
    try { data = await response.json(); } catch { data = null; }
    return { status: response.status, data };
  }

  // Reads the document again. Reads and writes never overlap: a read that
  // answered after a write would put the page back on an older version.
  function refetch() {
    if (fetching || !idle()) { refetchWanted = true; return fetching || Promise.resolve(); }
    refetchWanted = false;
    fetching = (async () => {
      try {
        const { status, data } = await api('GET', '/api/config');
        if (status === 200 && data) {
          applyDocument(data);
        } else if (status === 401 || status === 403) {
          setConnection('lost', 'No access');
          notice('This page has no access to the server. Open the address that `dialsmith serve` printed, with its token.');
        } else {
          announce('Could not read the configuration (' + status + ')', 'error');
        }
      } catch {
        setConnection('lost', 'Server unreachable');
      } finally {
        fetching = null;
        if (pending.size) pump();
        else if (refetchWanted) refetch();
      }
    })();
    return fetching;
  }

  function idle() { return !inFlight && pending.size === 0; }

  // ---- writing ----------------------------------------------------------------

  // Queues the latest value of a widget. A control that moves writes at once,
  // then at most every WRITE_INTERVAL_MS, and its last value always; writes go
  // one at a time so that each carries the version the previous one produced.
  function queueWrite(id, value) {
    pending.set(id, value);
    const card = cards.get(id);
    if (card) card.setBusy(true);
    pump();
  }

  function pump() {
    if (inFlight || fetching || pending.size === 0) return;
    const now = performance.now();
    let soonest = Infinity;
    for (const [id, value] of pending) {
      const ready = (lastSent.get(id) ?? -Infinity) + WRITE_INTERVAL_MS;
      if (ready <= now) {
        pending.delete(id);
        send(id, value);
        return;
      }
      soonest = Math.min(soonest, ready);
    }
    if (!writeTimer) {
      writeTimer = setTimeout(() => { writeTimer = null; pump(); }, Math.max(0, soonest - now));
    }
  }

  async function send(id, value) {
    const widget = findWidget(id);
    const card = cards.get(id);
    if (!doc || !widget || same(widget.value, value)) {
      if (card && !pending.has(id)) card.setBusy(false);
      afterWrite();
      return;
    }
    inFlight = { id };
    lastSent.set(id, performance.now());
    let result;
    try {
      result = await api('PUT', '/api/widgets/' + encodeURIComponent(id), { value, version: doc.version });
    } catch {
      result = { status: 0, data: null };
    }
    inFlight = null;
    const label = widget.label || widget.key;
    const { status, data } = result;
    if (status === 200 && data) {
      if (card) {
        card.setMessage('');
        if (!pending.has(id)) card.setBusy(false);
      }
      applyDocument(data);
      announce('Saved ' + label + ': ' + showValue(value), 'ok');
    } else if (status === 422) {
      const message = (data && data.error) || 'The value was refused.';
      if (!pending.has(id) && card) {
        card.setBusy(false);
        card.update(findWidget(id), true);
      }
      if (card) card.setMessage(message);
      announce(label + ': ' + message, 'error');
    } else if (status === 409) {
      pending.clear();
      if (data && data.widgets) applyDocument(data, true); else await refetch();
      for (const c of cards.values()) c.setBusy(false);
      notice('The file changed on disk before your change to ' + label + ' was saved, so nothing was written. ' +
             'The page now shows the file as it is; make the change again if you still want it.');
      announce('Not saved: the file had changed', 'error');
    } else {
      const message = (data && data.error) || (status === 0 ? 'The server cannot be reached.' : 'Error ' + status + '.');
      if (!pending.has(id) && card) {
        card.setBusy(false);
        card.update(findWidget(id), true);
      }
      if (card) card.setMessage(message);
      announce(label + ': not saved. ' + message, 'error');
    }
    afterWrite();
  }

  function afterWrite() {
    if (pending.size) pump();
    else if (refetchWanted) refetch();
  }

  function findWidget(id) {
    return doc && doc.widgets ? doc.widgets.find((w) => w.id === id) : undefined;
  }

  // ---- the document -------------------------------------------------------------

  // What the cards are built from, leaving out values; cards are rebuilt only
  // when this changes, so focus and typing survive ordinary updates.
  function shapeOf(d) {
    if (d.error) return 'error';
    return JSON.stringify(d.widgets.map((w) => {
      const rd = { ...(w.render_data && w.render_data[w.kind]) };
      delete rd.current_value; delete rd.current_theme; delete rd.parsed_color;
      return [w.id, w.kind, w.key, w.label, w.tooltip, w.enabled, w.editable, w.not_editable_reason, w.line, rd];
    }));
  }

  // Shows a document. `force` puts every control back to the file's value,
  // even one the user is moving.
  function applyDocument(next, force) {
    doc = next;
    $('file').textContent = next.file || '';
    if (next.file) document.title = next.file + ' · dialsmith tuner';
    renderProblems(next);

    const broken = Boolean(next.error);
    $('scan-error').hidden = !broken;
    $('scan-error-text').textContent = broken ? next.error : '';
    $('widgets').hidden = broken;
    $('empty').hidden = broken || next.widgets.length > 0;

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
  }

  function rebuild(d) {
    const focused = document.activeElement && document.activeElement.id;
    const container = $('widgets');
    container.replaceChildren();
    cards.clear();
    if (d.error) return;
    for (const w of d.widgets) {
      const card = buildCard(w);
      cards.set(w.id, card);
      container.append(card.root);
      card.update(w, true);
    }
    if (focused && $(focused)) $(focused).focus();
  }

  function renderProblems(d) {
    const list = $('problems-list');
    list.replaceChildren();
    const problems = (d.problems || []).slice();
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
    $('problems-count').textContent = problems.length ? String(problems.length) : '';
    $('problems').hidden = problems.length === 0;
  }

  // ---- cards ---------------------------------------------------------------------

  // A card: the frame every kind shares (label, key, tooltip, changed mark,
  // reset, message) around the kind's own control.
  function buildCard(widget) {
    const controlId = domId(widget.id, 'control');
    const messageId = domId(widget.id, 'message');
    const tooltipId = domId(widget.id, 'tooltip');
    const editable = widget.enabled && widget.editable !== false;
    const describedBy = [widget.tooltip ? tooltipId : null, messageId].filter(Boolean).join(' ');

    const changed = el('span', { class: 'changed', text: 'changed', hidden: true });
    const reset = el('button', { type: 'button', class: 'button subtle reset', text: 'Reset', disabled: true });
    const message = el('p', { class: 'message', id: messageId });
    const busy = el('span', { class: 'saving', 'aria-hidden': 'true' });

    const kind = KINDS[widget.kind] || KINDS.unknown;
    const ctx = { widget, controlId, describedBy, editable, write: (value) => queueWrite(widget.id, value) };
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
      const start = initial.get(current.id);
      control.set(start, current);
      queueWrite(current.id, start);
    });

    return {
      root,
      update(w, force) {
        current = w;
        const moving = pending.has(w.id) || (inFlight && inFlight.id === w.id);
        if (force || (!moving && !control.editing())) control.set(w.value, w);
        const differs = !same(w.value, initial.get(w.id));
        changed.hidden = !differs;
        reset.disabled = !differs || !editable;
        reset.setAttribute('aria-label', 'Reset ' + (w.label || w.key) + ' to ' + showValue(initial.get(w.id)));
        root.classList.toggle('is-changed', differs);
      },
      setMessage(text) {
        message.textContent = text;
        root.classList.toggle('has-message', Boolean(text));
      },
      setBusy(on) { root.classList.toggle('is-saving', on); },
    };
  }

  // Wires a text field that commits on Enter or when it loses focus; typing
  // in it is never overwritten by an update.
  function textField(input, commit) {
    let typing = false;
    input.addEventListener('input', () => { typing = true; });
    input.addEventListener('change', () => { typing = false; commit(input.value); });
    return { editing: () => typing && document.activeElement === input };
  }

  function fieldLabel(forId, text, hidden) {
    return el('label', { for: forId, class: hidden ? 'visually-hidden' : 'field-label', text });
  }

  const KINDS = {
    slider: {
      build({ widget, controlId, describedBy, editable, write }) {
        const rd = (widget.render_data && widget.render_data.slider) || {};
        const integer = Boolean(rd.is_integer);
        const precision = integer ? 0 : (Number.isInteger(rd.precision) ? rd.precision : decimalsOf(rd.step));
        const step = rd.step > 0 ? rd.step : (integer ? 1 : 'any');
        const attrs = { min: rd.min, max: rd.max, step, disabled: !editable, 'aria-describedby': describedBy };
        const range = el('input', { type: 'range', id: controlId, ...attrs });
        const numberId = controlId + '-number';
        const number = el('input', { type: 'number', id: numberId, class: 'number', inputmode: integer ? 'numeric' : 'decimal', ...attrs });
        const scale = el('div', { class: 'scale', 'aria-hidden': 'true' },
          el('span', { text: format(rd.min) }), el('span', { text: format(rd.max) }));

        function format(n) { return typeof n === 'number' ? n.toFixed(precision) : ''; }
        function normalise(text) {
          const n = Number(text);
          if (text === '' || !Number.isFinite(n)) return null;
          return integer ? Math.round(n) : Number(n.toFixed(precision));
        }
        function fill(n) {
          const span = rd.max - rd.min;
          const ratio = span > 0 ? Math.min(1, Math.max(0, (n - rd.min) / span)) : 0;
          range.style.setProperty('--fill', (ratio * 100).toFixed(2) + '%');
        }

        range.addEventListener('input', () => {
          const n = normalise(range.value);
          if (n === null) return;
          number.value = format(n);
          fill(n);
          write(n);
        });
        const typed = textField(number, (text) => {
          const n = normalise(text);
          if (n === null) { number.value = format(Number(range.value)); return; }
          if (n >= rd.min && n <= rd.max) { range.value = String(n); fill(n); }
          number.value = format(n);
          write(n);
        });

        return {
          root: el('div', { class: 'control slider' },
            el('div', { class: 'range-wrap' }, range, scale),
            fieldLabel(numberId, (widget.label || widget.key) + ', exact value', true),
            number),
          set(value) {
            if (typeof value !== 'number') return;
            range.value = String(value);
            number.value = format(value);
            fill(value);
          },
          editing: typed.editing,
        };
      },
    },

    select: {
      build({ widget, controlId, describedBy, editable, write }) {
        const rd = (widget.render_data && widget.render_data.select) || {};
        const options = Array.isArray(rd.options) ? rd.options : [];
        const select = el('select', { id: controlId, disabled: !editable, 'aria-describedby': describedBy });
        const extra = el('option', { hidden: true });
        for (const option of options) select.append(el('option', { value: option, text: option }));
        select.append(extra);
        select.addEventListener('change', () => write(select.value));

        const parts = [select];
        let custom = null;
        let typed = { editing: () => false };
        if (rd.allow_custom) {
          const customId = controlId + '-custom';
          const listId = controlId + '-options';
          custom = el('input', {
            type: 'text', id: customId, list: listId, disabled: !editable, spellcheck: 'false',
            autocomplete: 'off', placeholder: rd.placeholder || 'Any other value', 'aria-describedby': describedBy,
          });
          const datalist = el('datalist', { id: listId }, ...options.map((o) => el('option', { value: o })));
          typed = textField(custom, (text) => { if (text !== '') write(text); });
          parts.push(el('div', { class: 'field' }, fieldLabel(customId, 'Custom value'), custom, datalist));
        }

        return {
          root: el('div', { class: 'control select' }, ...parts),
          set(value) {
            const text = typeof value === 'string' ? value : String(value);
            if (options.includes(text)) {
              extra.hidden = true;
              select.value = text;
            } else {
              extra.value = text;
              extra.textContent = text + ' (custom)';
              extra.hidden = false;
              select.value = text;
            }
            if (custom) custom.value = text;
          },
          editing: typed.editing,
        };
      },
    },

    color_picker: {
      build({ widget, controlId, describedBy, editable, write }) {
        const rd = (widget.render_data && widget.render_data.color_picker) || {};
        const format = rd.format || 'hex';
        const withAlpha = Boolean(rd.alpha_enabled) || format === 'rgba' || format === 'hsla';
        const textId = controlId + '-text';
        const alphaId = controlId + '-alpha';

        const picker = el('input', { type: 'color', id: controlId, disabled: !editable, 'aria-describedby': describedBy });
        const text = el('input', {
          type: 'text', id: textId, class: 'color-text', disabled: !editable, spellcheck: 'false',
          autocomplete: 'off', 'aria-describedby': describedBy,
        });
        let alpha = null;
        let alphaOut = null;
        let rgb = { r: 0, g: 0, b: 0 };
        let a = 1;
        let lastText = '';

        function paint() {
          if (alpha) {
            alpha.style.setProperty('--alpha-color', 'rgb(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ')');
            alphaOut.textContent = a.toFixed(2);
          }
        }
        function compose() {
          const t = colorText(format, rgb, a, withAlpha, lastText);
          text.value = t;
          paint();
          write(t);
        }

        picker.addEventListener('input', () => { rgb = hexToRgb(picker.value); compose(); });
        const typed = textField(text, (value) => { if (value.trim() !== '') write(value.trim()); });

        const parts = [
          el('div', { class: 'color-pick' }, picker),
          el('div', { class: 'field' }, fieldLabel(textId, format.toUpperCase()), text),
        ];
        if (withAlpha) {
          alpha = el('input', { type: 'range', id: alphaId, class: 'alpha', min: 0, max: 1, step: 0.01, disabled: !editable });
          alphaOut = el('output', { for: alphaId, class: 'alpha-value' });
          alpha.addEventListener('input', () => { a = Number(alpha.value); compose(); });
          parts.push(el('div', { class: 'field alpha-field' }, fieldLabel(alphaId, 'Alpha'),
            el('div', { class: 'alpha-row' }, alpha, alphaOut)));
        }

        return {
          root: el('div', { class: 'control color' }, ...parts),
          set(value, w) {
            const data = (w && w.render_data && w.render_data.color_picker) || {};
            const parsed = data.parsed_color;
            lastText = typeof value === 'string' ? value : '';
            text.value = lastText;
            if (parsed && typeof parsed.r === 'number') {
              rgb = { r: parsed.r, g: parsed.g, b: parsed.b };
              a = typeof parsed.a === 'number' ? clamp01(parsed.a) : 1;
            }
            picker.value = rgbToHex(rgb);
            if (alpha) alpha.value = String(a);
            paint();
          },
          editing: typed.editing,
        };
      },
    },

    theme_selector: {
      build({ widget, controlId, describedBy, editable, write }) {
        const rd = (widget.render_data && widget.render_data.theme_selector) || {};
        const themes = Array.isArray(rd.available_themes) ? rd.available_themes : [];
        const name = domId(widget.id, 'theme');
        const radios = [];
        const grid = el('div', {
          class: 'themes', role: 'radiogroup', 'aria-labelledby': domId(widget.id, 'label'),
          'aria-describedby': describedBy,
        });
        themes.forEach((theme, index) => {
          const id = index === 0 ? controlId : controlId + '-' + index;
          const radio = el('input', { type: 'radio', name, id, value: theme.name, disabled: !editable, class: 'theme-radio' });
          radio.addEventListener('change', () => { if (radio.checked) write(theme.name); });
          radios.push(radio);
          const strip = el('span', { class: 'theme-strip', 'aria-hidden': 'true' });
          const colors = theme.colors || {};
          for (const role of ['background', 'foreground', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan']) {
            if (!colors[role]) continue;
            const chip = el('span', { class: 'chip' });
            chip.style.backgroundColor = colors[role];
            strip.append(chip);
          }
          // A one-line terminal in the theme's own colours.
          const sample = [['❯ ', colors.green], ['ls ', colors.foreground], ['src/ ', colors.blue], ['todo', colors.magenta]];
          const preview = el('span', { class: 'theme-preview', 'aria-hidden': 'true' });
          for (const [text, color] of sample) {
            const word = el('span', { text });
            word.style.color = color || colors.foreground || '';
            preview.append(word);
          }
          const cursor = el('span', { class: 'theme-cursor' });
          cursor.style.backgroundColor = colors.cursor || colors.foreground || '';
          preview.append(cursor);
          preview.style.backgroundColor = colors.background || '';
          grid.append(el('div', { class: 'theme' },
            radio,
            el('label', { for: id, class: 'theme-card', title: theme.description || undefined },
              preview,
              el('span', { class: 'theme-text' },
                el('span', { class: 'theme-name', text: theme.display_name || theme.name }),
                el('span', { class: 'theme-tone', text: (theme.is_dark ? 'dark' : 'light') + ' · ' + theme.name })),
              strip)));
        });

        const parts = [grid];
        let custom = null;
        let typed = { editing: () => false };
        if (rd.allow_custom) {
          const customId = controlId + '-custom';
          custom = el('input', {
            type: 'text', id: customId, disabled: !editable, spellcheck: 'false', autocomplete: 'off',
            placeholder: 'Another theme name', 'aria-describedby': describedBy,
          });
          typed = textField(custom, (text) => { if (text.trim() !== '') write(text.trim()); });
          parts.push(el('div', { class: 'field custom-theme' }, fieldLabel(customId, 'Custom theme name'), custom));
        }

        return {
          group: true,
          wide: true,
          root: el('div', { class: 'control theme-selector' }, ...parts),
          set(value) {
            let found = false;
            for (const radio of radios) {
              radio.checked = radio.value === value;
              found = found || radio.checked;
            }
            if (custom) custom.value = found ? '' : String(value);
          },
          editing: typed.editing,
        };
      },
    },

    unknown: {
      build({ widget, controlId }) {
        const out = el('output', { id: controlId, class: 'plain-value' });
        return {
          root: el('div', { class: 'control' }, out),
          set(value) { out.textContent = showValue(value); },
          editing: () => false,
        };
      },
    },
  };

  // ---- colours ---------------------------------------------------------------------

  function clamp01(n) { return Math.min(1, Math.max(0, n)); }

  function hexToRgb(hex) {
    const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(hex || '');
    return m ? { r: parseInt(m[1], 16), g: parseInt(m[2], 16), b: parseInt(m[3], 16) } : { r: 0, g: 0, b: 0 };
  }

  function byteHex(n) { return Math.round(n).toString(16).padStart(2, '0'); }

  function rgbToHex({ r, g, b }) { return '#' + byteHex(r) + byteHex(g) + byteHex(b); }

  function rgbToHsl({ r, g, b }) {
    const rf = r / 255, gf = g / 255, bf = b / 255;
    const max = Math.max(rf, gf, bf), min = Math.min(rf, gf, bf);
    const l = (max + min) / 2;
    let h = 0, s = 0;
    if (max !== min) {
      const d = max - min;
      s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
      if (max === rf) h = (gf - bf) / d + (gf < bf ? 6 : 0);
      else if (max === gf) h = (bf - rf) / d + 2;
      else h = (rf - gf) / d + 4;
      h *= 60;
    }
    return { h: Math.round(h) % 360, s: Math.round(s * 100), l: Math.round(l * 100) };
  }

  function alphaText(a) { return String(Number(a.toFixed(2))); }

  // The text of a colour in the picker's own format; a hex colour keeps its
  // upper or lower case and carries an alpha byte only when it has alpha.
  function colorText(format, rgb, a, withAlpha, previous) {
    switch (format) {
      case 'rgb': return 'rgb(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ')';
      case 'rgba': return 'rgba(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ', ' + alphaText(a) + ')';
      case 'hsl': { const c = rgbToHsl(rgb); return 'hsl(' + c.h + ', ' + c.s + '%, ' + c.l + '%)'; }
      case 'hsla': { const c = rgbToHsl(rgb); return 'hsla(' + c.h + ', ' + c.s + '%, ' + c.l + '%, ' + alphaText(a) + ')'; }
      default: {
        let hex = rgbToHex(rgb);
        if (withAlpha && (a < 1 || /^#[0-9a-f]{8}$/i.test(previous))) hex += byteHex(a * 255);
        return /[A-F]/.test(previous) && !/[a-f]/.test(previous) ? hex.toUpperCase() : hex;
      }
    }
  }

  function decimalsOf(step) {
    const text = String(step);
    const dot = text.indexOf('.');
    return dot < 0 ? 0 : text.length - dot - 1;
  }

  // ---- events from the server ----------------------------------------------------

  function listen() {
    if (!('EventSource' in window)) return;
    const source = new EventSource('/api/events', { withCredentials: true });
    let everOpen = false;
    source.addEventListener('open', () => {
      setConnection('live', 'Live');
      // Versions announced while the stream was down are caught up here.
      if (everOpen) refetch();
      everOpen = true;
    });
    source.addEventListener('version', (event) => {
      let version = null;
      try { version = JSON.parse(event.data).version; } catch { return; }
      if (doc && version === doc.version) return;
      refetch();
    });
    source.addEventListener('error', () => {
      setConnection(source.readyState === EventSource.CLOSED ? 'lost' : 'connecting',
        source.readyState === EventSource.CLOSED ? 'Disconnected' : 'Reconnecting…');
    });
  }

  // ---- start ------------------------------------------------------------------------

  $('notice-close').addEventListener('click', () => { $('notice').hidden = true; });
  refetch().then(listen);
})();
