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

// An element id for one part of a widget's card; widget ids may hold any text.
export function domId(widgetId, part) {
  return 'w-' + String(widgetId).replace(/[^A-Za-z0-9_-]/g, '_') + '-' + part;
}

// Wires a text field that commits on Enter or when it loses focus; typing
// in it is never overwritten by an update.
export function textField(input, commit) {
  let typing = false;
  input.addEventListener('input', () => { typing = true; });
  input.addEventListener('change', () => { typing = false; commit(input.value); });
  return { editing: () => typing && document.activeElement === input };
}

export function fieldLabel(forId, text, hidden) {
  return el('label', { for: forId, class: hidden ? 'visually-hidden' : 'field-label', text });
}
