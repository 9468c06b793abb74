// Undo, redo and revert-all of this page's writes, kept by the server for the
// session (doc.session: opening values, the widgets still the page's, the
// undo and redo lists), so a reload of the page keeps them. `show(doc)` takes
// each new document; the buttons and Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y send the
// step to the server, and the page then reads the file's new state through
// the write queue.
import { createApi } from './api.js';
import { el } from './dom.js';
import { announce } from './status.js';
import { showValue } from './values.js';

// Fields whose own undo the browser keeps: typing there is not the page's history.
function inTextField(node) {
  if (!node || node === document.body) return false;
  if (node.isContentEditable || node.tagName === 'TEXTAREA') return true;
  if (node.tagName !== 'INPUT') return false;
  return !['range', 'checkbox', 'radio', 'color', 'button', 'submit', 'reset', 'file'].includes(node.type);
}

const newest = (list) => (Array.isArray(list) && list.length ? list[list.length - 1] : null);

export function createHistory({ root, queue, api = createApi() }) {
  let session = null;
  let busy = false;

  const undoButton = el('button', { type: 'button', class: 'button history-button', 'aria-keyshortcuts': 'Control+Z' });
  const redoButton = el('button', {
    type: 'button', class: 'button history-button', 'aria-keyshortcuts': 'Control+Shift+Z Control+Y',
  });
  const revertButton = el('button', { type: 'button', class: 'button history-button history-revert' });
  const undoText = el('span', { class: 'history-text' });
  const redoText = el('span', { class: 'history-text' });
  const revertText = el('span', { class: 'history-text', text: 'Revert all' });
  undoButton.append(el('span', { class: 'history-icon', 'aria-hidden': 'true', text: '↶' }), undoText);
  redoButton.append(el('span', { class: 'history-icon', 'aria-hidden': 'true', text: '↷' }), redoText);
  const revertIcon = el('span', { class: 'history-icon history-revert-icon', 'aria-hidden': 'true', text: '⟲' });
  const revertCount = el('span', { class: 'history-count', 'aria-hidden': 'true' });
  revertButton.append(revertIcon, revertText, revertCount);

  const confirmText = el('p', { class: 'history-confirm-text', id: 'history-confirm-text' });
  const confirmYes = el('button', { type: 'button', class: 'button history-confirm-yes', text: 'Revert' });
  const confirmNo = el('button', { type: 'button', class: 'button subtle', text: 'Cancel' });
  const confirm = el('div', {
    class: 'history-confirm', role: 'alertdialog', 'aria-modal': 'false', 'aria-label': 'Revert all changes',
    'aria-describedby': 'history-confirm-text', hidden: true,
  }, confirmText, el('div', { class: 'history-confirm-actions' }, confirmNo, confirmYes));

  root.replaceChildren(
    el('div', { class: 'history-buttons', role: 'group', 'aria-label': 'History of your changes' },
      undoButton, redoButton, revertButton),
    confirm);
  root.hidden = true;

  function labelOf(doc, id, fallback) {
    const widget = doc && Array.isArray(doc.widgets) ? doc.widgets.find((w) => w.id === id) : null;
    return widget ? { label: widget.label || widget.key, value: widget.value } : { label: fallback, value: undefined };
  }

  function render() {
    const focused = document.activeElement;
    root.hidden = !session;
    if (!session) return;
    const undo = newest(session.undo);
    const redo = newest(session.redo);
    const yours = Array.isArray(session.yours) ? session.yours.length : 0;
    undoText.textContent = undo ? 'Undo ' + undo.label : 'Undo';
    redoText.textContent = redo ? 'Redo ' + redo.label : 'Redo';
    undoButton.title = undo ? 'Undo ' + undo.label + ' (Ctrl+Z)' : 'Nothing to undo';
    redoButton.title = redo ? 'Redo ' + redo.label + ' (Ctrl+Shift+Z)' : 'Nothing to redo';
    undoButton.setAttribute('aria-label', undoButton.title);
    redoButton.setAttribute('aria-label', redoButton.title);
    // Not disabled while a step is under way (a click then is ignored): a
    // button that lost its focus would leave a keyboard user nowhere.
    undoButton.disabled = !undo;
    redoButton.disabled = !redo;
    revertCount.textContent = yours ? '(' + yours + ')' : '';
    revertButton.title = yours
      ? 'Put back the ' + (yours === 1 ? 'setting' : yours + ' settings') + ' you changed to their values at the start'
      : 'Nothing you changed to put back';
    // The accessible name starts with the visible words, so speaking them works.
    revertButton.setAttribute('aria-label', yours ? 'Revert all ' + yours + (yours === 1 ? ' change' : ' changes') : 'Revert all');
    revertButton.disabled = !yours;
    root.setAttribute('aria-busy', busy ? 'true' : 'false');
    // The focused button has nothing left to do: the focus goes to one that has.
    if (focused && focused.disabled && [undoButton, redoButton, revertButton].includes(focused)) {
      const next = [undoButton, redoButton, revertButton].find((b) => !b.disabled);
      if (next) next.focus();
    }
    revertButton.dataset.count = String(yours);
    if (!yours && !confirm.hidden) closeConfirm(false);
  }

  function openConfirm() {
    const yours = session && Array.isArray(session.yours) ? session.yours.length : 0;
    if (!yours) return;
    confirmText.textContent = 'Put back ' + (yours === 1 ? 'the setting' : 'all ' + yours + ' settings') +
      ' you changed to ' + (yours === 1 ? 'its value' : 'their values') + ' from the start of this session?';
    confirm.hidden = false;
    revertButton.setAttribute('aria-expanded', 'true');
    confirmNo.focus();
  }

  function closeConfirm(refocus) {
    confirm.hidden = true;
    revertButton.setAttribute('aria-expanded', 'false');
    if (refocus) (revertButton.disabled ? undoButton : revertButton).focus();
  }

  // Waits (a little) for the page's own writes under way, so a step pressed
  // right after moving a control goes with the version that write produced.
  async function writesSettled() {
    for (let tries = 0; tries < 60; ++tries) {
      const doc = queue.document();
      if (!doc || !Array.isArray(doc.widgets) || !doc.widgets.some((w) => queue.moving(w.id))) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // One step sent to the server; the page reads the outcome back through the queue.
  async function send(action) {
    if (busy || !queue.document() || !session) return;
    busy = true;
    render();
    await writesSettled();
    const doc = queue.document();
    const step = action === 'undo' ? newest(session.undo) : action === 'redo' ? newest(session.redo) : null;
    let result;
    try {
      result = await api.step(action, doc.version);
    } catch {
      result = { status: 0, data: null };
    }
    busy = false;
    const { status, data } = result;
    if (status === 200 && data) {
      if (action === 'revert') {
        announce('Reverted your changes to the values from the start', 'ok');
      } else {
        const { label, value } = labelOf(data, step && step.id, step ? step.label : '');
        const verb = action === 'undo' ? 'Undid ' : 'Redid ';
        announce(verb + label + (value === undefined ? '' : ': ' + showValue(value)), 'ok');
      }
    } else if (status === 409 && data && !data.error) {
      announce('Nothing was changed: the file had changed on disk. The page now shows it as it is.', 'error');
    } else if (status === 0) {
      announce('The server cannot be reached.', 'error');
    } else {
      announce((data && data.error) || 'Error ' + status + '.', 'error');
    }
    if (data && data.session) session = data.session;
    render();
    await queue.refetch();
  }

  undoButton.addEventListener('click', () => send('undo'));
  redoButton.addEventListener('click', () => send('redo'));
  revertButton.addEventListener('click', () => { if (confirm.hidden) openConfirm(); else closeConfirm(true); });
  confirmNo.addEventListener('click', () => closeConfirm(true));
  confirmYes.addEventListener('click', () => {
    closeConfirm(false);
    revertButton.focus();
    send('revert');
  });
  confirm.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeConfirm(true);
    }
  });

  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.defaultPrevented) return;
    if (inTextField(document.activeElement)) return;
    const key = event.key.toLowerCase();
    let action = null;
    if (key === 'z') action = event.shiftKey ? 'redo' : 'undo';
    else if (key === 'y' && !event.shiftKey) action = 'redo';
    if (!action || !session) return;
    event.preventDefault();
    if (action === 'undo' ? newest(session.undo) : newest(session.redo)) send(action);
    else announce(action === 'undo' ? 'Nothing to undo' : 'Nothing to redo', 'info');
  });

  return {
    root,
    show(doc) {
      session = doc && doc.session && typeof doc.session === 'object' ? doc.session : null;
      render();
    },
  };
}
