// The WezTerm settings the preview reads, as one map from full dotted name
// to value: the file's values from the document, with the values the user
// is setting laid over them until the file catches up. Plain code: no DOM.
import { same } from '../values.js';

// How long a value set on the page outlives a document that disagrees with
// it: writes land in order, so an older value arriving while a slider still
// moves must not pull the preview back; a refused value must not stay.
export const HOLD_MS = 2000;

// Adds `value` under `setting`, and each field of a table value under
// `setting.field` (a widget may hold a whole table such as window_padding).
export function flatten(setting, value, into) {
  if (value && typeof value === 'object' && !Array.isArray(value)) {
    for (const [field, inner] of Object.entries(value)) flatten(setting + '.' + field, inner, into);
  } else if (value !== null && value !== undefined) {
    into.set(setting, value);
  }
  return into;
}

// Widgets by the setting they hold; widgets of settings WezTerm does not
// know (a file's own variables) have no `setting` and are left out.
export function createSettings({ now = () => Date.now() } = {}) {
  let fromFile = new Map();   // setting -> value in the file
  let settingOf = new Map();  // widget id -> setting
  let widgets = new Map();    // setting -> widget
  const held = new Map();     // setting -> { value, until }

  return {
    // Takes a document's widgets; values the file now holds stop being held.
    load(list) {
      fromFile = new Map();
      settingOf = new Map();
      widgets = new Map();
      for (const w of list) {
        if (!w || typeof w.setting !== 'string' || w.setting === '') continue;
        settingOf.set(w.id, w.setting);
        widgets.set(w.setting, w);
        flatten(w.setting, w.value, fromFile);
      }
      for (const [setting, entry] of held) {
        if (same(fromFile.get(setting), entry.value)) held.delete(setting);
      }
    },
    // A value the user set on widget `id`; returns its setting, or null when
    // the preview does not follow that widget.
    hold(id, value) {
      const setting = settingOf.get(id);
      if (!setting) return null;
      const until = now() + HOLD_MS;
      const inner = flatten(setting, value, new Map());
      for (const [name, v] of inner) held.set(name, { value: v, until });
      return setting;
    },
    // The values to paint now.
    current() {
      const out = new Map(fromFile);
      const t = now();
      for (const [setting, entry] of held) {
        if (entry.until > t) out.set(setting, entry.value);
        else held.delete(setting);
      }
      return out;
    },
    // The file's value of `setting`, and the widget that holds it.
    fileValue: (setting) => fromFile.get(setting),
    widget: (setting) => widgets.get(setting),
  };
}
