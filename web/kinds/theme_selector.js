// A theme by name: one tile per theme, previewing a terminal line in its
// colours; with allow_custom also any other name, typed. Arrow keys move
// through the tiles and write the one they stop on, once (see keyedChanges).
import { domId, el, fieldLabel, keyedChanges, textField } from '../dom.js';

export const kind = 'theme_selector';

const STRIP_ROLES = ['background', 'foreground', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan'];

function tile(theme, radio, id) {
  const strip = el('span', { class: 'theme-strip', 'aria-hidden': 'true' });
  const colors = theme.colors || {};
  for (const role of STRIP_ROLES) {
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
  return el('div', { class: 'theme' },
    radio,
    el('label', { for: id, class: 'theme-card', title: theme.description || undefined },
      preview,
      el('span', { class: 'theme-text' },
        el('span', { class: 'theme-name', text: theme.display_name || theme.name }),
        el('span', { class: 'theme-tone', text: (theme.is_dark ? 'dark' : 'light') + ' · ' + theme.name })),
      strip));
}

export function build({ widget, controlId, describedBy, editable, write }) {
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
    radios.push(radio);
    grid.append(tile(theme, radio, id));
  });

  const picks = keyedChanges(grid, () => {
    const chosen = radios.find((radio) => radio.checked);
    if (chosen) write(chosen.value, { settled: true });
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
    typed = textField(custom, (text) => { if (text.trim() !== '') write(text.trim(), { settled: true }); });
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
    editing: () => picks.waiting() || typed.editing(),
  };
}
