// The page's own messages: the status line that fades, the notice that stays
// until dismissed, and the state of the connection in the top bar.
import { byId } from './dom.js';

const STATUS_CLEAR_MS = 4000;

let statusTimer = null;

export function announce(text, tone) {
  const status = byId('status');
  status.textContent = text;
  status.dataset.tone = tone || 'info';
  status.classList.add('visible');
  clearTimeout(statusTimer);
  statusTimer = setTimeout(() => status.classList.remove('visible'), STATUS_CLEAR_MS);
}

export function notice(text) {
  byId('notice-text').textContent = text;
  byId('notice').hidden = false;
}

export function setConnection(state, text) {
  byId('connection').dataset.state = state;
  byId('connection-text').textContent = text;
}

export function wireNotice() {
  byId('notice-close').addEventListener('click', () => { byId('notice').hidden = true; });
}
