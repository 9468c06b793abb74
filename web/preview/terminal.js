// The preview's elements, built once: a disclosure with its label, a desk
// pattern (so a see-through window shows), and the mock-up of a WezTerm
// window with its tab strip and a short shell session. The colours and
// sizes come later, from custom properties set on the preview's root; the
// mock-up is hidden from screen readers (and inert), only its label is read.
import { el } from '../dom.js';

// One line of the session as [text, classes] runs. Classes: aN an ANSI
// colour (0-7 normal, 8-15 bright), b bold, cell gN a cell painted with
// colour N, sel the selection; each becomes a class with a t- prefix.
const PROMPT = [['alex@forge', 'a2 b'], [' '], ['~/src/app', 'a4 b'], [' on '], ['main', 'a5']];
const LINES = [
  PROMPT,
  [['$ '], ['ls --color']],
  [['app.tar.gz', 'a1 b'], ['  '], ['docs', 'a4 b'], ['    '], ['README.md']],
  [['build', 'a4 b'], ['       '], ['latest', 'a6 b'], ['  '], ['run.sh', 'a2 b']],
  [['$ '], ['git status -s']],
  [[' M', 'a1'], [' src/main.rs']],
  [['A ', 'a2'], [' '], ['src/theme.rs', 'sel']],
  [['??', 'a1'], [' notes.txt']],
  [['$ '], ['colours']],
  Array.from({ length: 8 }, (_, i) => ['   ', 'cell g' + i]),
  Array.from({ length: 8 }, (_, i) => ['   ', 'cell g' + (i + 8)]),
  PROMPT,
];

function line(runs) {
  return el('div', { class: 'term-line' },
    ...runs.map(([text, cls]) => (cls ? el('span', { class: cls.split(' ').map((c) => 't-' + c).join(' '), text }) : text)));
}

function tab(text, state) {
  return el('span', { class: 'term-tab term-tab-' + state },
    el('span', { class: 'term-tab-title', text }),
    state === 'new' ? null : el('span', { class: 'term-tab-close', text: '×' }));
}

export function buildTerminal() {
  const cursor = el('span', { class: 'term-cursor', text: ' ' });
  const screen = el('div', { class: 'term-screen' },
    ...LINES.map(line),
    el('div', { class: 'term-line' }, '$ ', cursor));
  const tabs = el('div', { class: 'term-tabs' },
    tab('1: zsh', 'active'), tab('2: nvim', 'inactive'), tab('+', 'new'));
  const window = el('div', { class: 'term-window' },
    el('div', { class: 'term-titlebar' },
      el('span', { class: 'term-buttons' }, el('span'), el('span'), el('span')),
      el('span', { class: 'term-title', text: 'zsh — ~/src/app' })),
    tabs,
    screen);
  // Inert as well as hidden: nothing in it takes focus or a click, and
  // checkers of text contrast leave the user's own colours alone.
  const desk = el('div', { class: 'preview-desk', 'aria-hidden': 'true', inert: true }, window);
  const details = el('details', { class: 'preview' },
    el('summary', { class: 'preview-summary' },
      el('span', { class: 'preview-title', text: 'Preview' }),
      el('span', { class: 'preview-sub', text: ' of the terminal with these settings' })),
    desk,
    el('p', { class: 'preview-note', text: 'Drawn by the page from these settings; WezTerm itself may differ in detail.' }));
  return { details, desk, window, tabs, screen, cursor };
}
