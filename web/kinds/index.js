// The widget kinds the page can show, by the "kind" of the document. A kind
// is one module exporting `kind` (its name) and `build(ctx)`:
//
//   ctx: { widget, controlId, describedBy, editable, write(value, options) }
//        options: { settled: true } ends a gesture (its value is written without waiting)
//   build(ctx) -> { root, set(value, widget), editing(), group?, wide? }
//
// `root` is the control's element; `set` shows a value from the file;
// `editing` says the user is typing there (updates then leave it alone);
// `group` labels the card with a heading instead of a <label> (a control
// made of several inputs); `wide` lets the card span the grid.
//
// A new kind is a new file here plus its line below. A kind the page does
// not know shows its value as plain text.
import * as colorPicker from './color_picker.js';
import * as colorScheme from './color_scheme.js';
import * as font from './font.js';
import * as select from './select.js';
import * as slider from './slider.js';
import * as themeSelector from './theme_selector.js';
import * as toggle from './toggle.js';
import * as unknown from './unknown.js';

const kinds = new Map([slider, select, colorPicker, themeSelector, toggle, font, colorScheme].map((module) => [module.kind, module]));

export function kindFor(name) {
  return kinds.get(name) || unknown;
}
