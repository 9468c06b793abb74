// The family of a wezterm.font(...) call: any name typed (the installed
// families offered as you type), a sample in that face with the weight and
// style the file asks for, a note when this machine lacks the family, and
// every installed family behind "Browse fonts" (see gallery/).
import { el, textField } from '../dom.js';
import { createFontChooser, familyStack } from '../gallery/font_chooser.js';
import { fill, fontCatalogue, fontFamilies } from './choices.js';

export const kind = 'font';

// WezTerm's weight names as CSS weights, for the sample.
const WEIGHTS = {
  thin: 100, extralight: 200, ultralight: 200, light: 300, demilight: 350, semilight: 350, book: 380,
  regular: 400, normal: 400, medium: 500, demibold: 600, semibold: 600, bold: 700, extrabold: 800,
  ultrabold: 800, black: 900, heavy: 900, extrablack: 950, ultrablack: 950,
};

const dataOf = (w) => (w && w.render_data && w.render_data.font) || null;

export function build({ widget, controlId, describedBy, editable, write }) {
  const rd = dataOf(widget) || {};
  const listId = controlId + '-families';
  const noteId = controlId + '-note';
  const input = el('input', {
    type: 'text', id: controlId, list: listId, disabled: !editable, spellcheck: 'false', autocomplete: 'off',
    class: 'font-input', 'aria-describedby': [describedBy, noteId].filter(Boolean).join(' '),
  });
  const datalist = el('datalist', { id: listId });
  fill(datalist, fontFamilies());
  const typed = textField(input, (text) => { if (text.trim() !== '') write(text, { settled: true }); });

  const attributes = el('span', { class: 'font-attributes' });
  const sample = el('p', { class: 'font-sample', text: 'The quick brown fox 0O1lI {}[]=>', 'aria-hidden': 'true' });
  const note = el('p', { class: 'font-missing', id: noteId });

  let installed = null; // names, once known
  let shown = typeof widget.value === 'string' ? widget.value : '';
  let serverSays = null; // { family, installed } from the last document

  const chooser = createFontChooser({
    id: controlId + '-fonts',
    widgetId: widget.id,
    editable,
    pick(name) {
      input.value = name;
      showFamily(name, dataOf(widget) || rd);
      write(name, { settled: true });
    },
  });

  function showAttributes(data) {
    const words = [];
    if (data.weight) words.push(String(data.weight));
    if (data.italic === true) words.push('italic');
    attributes.replaceChildren(...words.map((w) => el('span', { class: 'badge', text: w })));
    attributes.hidden = words.length === 0;
    attributes.title = words.length ? 'As the file asks for it: ' + words.join(', ') : '';
    const weight = data.weight ? WEIGHTS[String(data.weight).toLowerCase().replace(/[^a-z]/g, '')] : null;
    sample.style.fontWeight = weight ? String(weight) : '';
    sample.style.fontStyle = data.italic === true ? 'italic' : '';
  }

  // The note: the server's answer for the file's family, else this page's
  // list of installed families.
  function showNote() {
    let missing = false;
    if (serverSays && serverSays.family === shown && typeof serverSays.installed === 'boolean') {
      missing = !serverSays.installed;
    } else if (installed) {
      missing = shown !== '' && !installed.has(shown);
    }
    note.textContent = missing ? 'Not installed on this machine: it may be where WezTerm runs.' : '';
    sample.hidden = missing;
  }

  function showFamily(name, data) {
    shown = name;
    sample.style.fontFamily = familyStack(name, true);
    chooser.setCurrent(name);
    showAttributes(data);
    showNote();
  }

  fontCatalogue().then((list) => {
    installed = new Set(list.map((f) => f.name));
    chooser.setFamilies(list);
    showNote();
  });

  return {
    root: el('div', { class: 'control font' },
      el('div', { class: 'font-row' }, input, datalist, attributes, chooser.button),
      sample,
      note,
      chooser.panel),
    // Wide: the open list sits in a card of its own height, not beside one
    // it would stretch.
    wide: true,
    set(value, current) {
      const family = typeof value === 'string' ? value : String(value);
      if (!typed.editing()) input.value = family;
      const w = current || widget;
      serverSays = typeof w.installed === 'boolean' ? { family: w.value, installed: w.installed } : null;
      showFamily(family, dataOf(w) || rd);
    },
    editing: typed.editing,
  };
}
