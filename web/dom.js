// Building blocks of the page's DOM, shared by the cards and the kinds.

export const byId = (id) => document.getElementById(id);

// An element with properties and children; `class` and `text` are shorthands,
// null/undefined/false properties and children are left out.
export function el(tag, props, ...children) {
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

// Runs `task` once the next frame has been painted (or after a while, in a
// window that paints no frames, such as a hidden tab): work that can wait
// for what is already on screen to show.
export function afterFrame(task) {
  let done = false;
  const run = () => { if (!done) { done = true; task(); } };
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(run, 0)));
  setTimeout(run, 150);
}

// An element id for one part of a widget's card; widget ids may hold any text.
export function domId(widgetId, part) {
  return 'w-' + String(widgetId).replace(/[^A-Za-z0-9_-]/g, '_') + '-' + part;
}

// Wires a text field that commits on Enter or when it loses focus; typing
// in it is never overwritten by an update. Escape while typing puts back the
// text from before typing and commits nothing; `escaped()` then runs, for a
// control that shows more than the field.
export function textField(input, commit, { escaped } = {}) {
  let typing = false;
  let before = input.value;
  let dropNextChange = false;
  const settle = () => { typing = false; before = input.value; };
  input.addEventListener('focus', () => { if (!typing) before = input.value; });
  input.addEventListener('beforeinput', () => { if (!typing) before = input.value; });
  input.addEventListener('input', () => { typing = true; dropNextChange = false; });
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !typing) return;
    // Escape here takes back the typing only; whatever holds the field
    // (a dialog, say) stays open.
    event.preventDefault();
    event.stopPropagation();
    input.value = before;
    typing = false;
    dropNextChange = true;
    if (escaped) escaped();
  });
  input.addEventListener('change', () => {
    // The browser may still see the text put back as a change of its own.
    if (dropNextChange && input.value === before) { dropNextChange = false; typing = false; return; }
    // Nothing typed since the last commit: a change the browser reports on
    // leaving the field is then the file's value shown there (an editor's,
    // say), and writing it back would make it this page's.
    if (!typing) { before = input.value; return; }
    settle();
    commit(input.value);
  });
  return { editing: () => typing && document.activeElement === input };
}

export const KEY_PAUSE_MS = 400;

// Calls `commit()` for the changes the user makes to `target`, a <select> or
// an element holding radios. A pick with the pointer commits at once. Each
// arrow press on a closed select or in a radio group is a change of its own,
// so keyboard steps commit once, when the keys are released and have rested
// `pause` ms (or the changes have stopped for four times that), or when focus
// leaves. `waiting()` says a keyboard choice has not been committed yet.
export function keyedChanges(target, commit, pause = KEY_PAUSE_MS) {
  let keysDown = false;
  let waiting = false;
  let timer = null;
  const stop = () => { clearTimeout(timer); timer = null; };
  const fire = () => {
    stop();
    if (!waiting) return;
    waiting = false;
    commit();
  };
  const after = (ms) => { stop(); timer = setTimeout(fire, ms); };
  target.addEventListener('keydown', () => { keysDown = true; });
  target.addEventListener('keyup', () => {
    keysDown = false;
    if (waiting) after(pause);
  });
  target.addEventListener('change', () => {
    if (keysDown) {
      // A key whose release never reaches us (a list that opened on it)
      // still commits, once the changes have stopped for a while.
      waiting = true;
      after(pause * 4);
      return;
    }
    stop();
    waiting = false;
    commit();
  });
  target.addEventListener('focusout', (event) => {
    if (target.contains(event.relatedTarget)) return;
    keysDown = false;
    fire();
  });
  return { waiting: () => waiting };
}

export function fieldLabel(forId, text, hidden) {
  return el('label', { for: forId, class: hidden ? 'visually-hidden' : 'field-label', text });
}
