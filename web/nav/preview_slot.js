// The place of the preview in the page: a column of its own on a wide
// window; on a narrow one it sits below the settings behind a button that
// shows or hides it (the style sheet ignores the button's state when wide).
import { byId } from '../dom.js';

export function wirePreviewSlot() {
  const button = byId('preview-toggle');
  const slot = button.parentElement;
  button.addEventListener('click', () => {
    const open = button.getAttribute('aria-expanded') !== 'true';
    button.setAttribute('aria-expanded', String(open));
    button.textContent = open ? 'Hide the preview' : 'Show the preview';
    slot.classList.toggle('collapsed', !open);
  });
}
