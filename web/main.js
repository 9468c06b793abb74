// The tuner page of `dialsmith serve`: one card per widget of the
// configuration file, each change written into the file through the API
// (see api.js). This module wires the pieces together: the write queue keeps
// the file and the page in step, the board shows the document, the status
// line and the notice tell the user what happened.
import { createApi, listenEvents } from './api.js';
import { createBoard } from './cards/board.js';
import { byId } from './dom.js';
import { createHistory } from './history.js';
import { createPreview } from './preview/preview.js';
import { announce, notice, setConnection, wireNotice } from './status.js';
import { showValue } from './values.js';
import { createWriteQueue } from './write_queue.js';

// The token came in the address; it now lives in a cookie, so the address
// bar (and the history) lose it at once.
if (new URLSearchParams(location.search).has('token')) {
  history.replaceState(null, '', location.pathname + location.hash);
}

// The document the server put in the page when it was asked for with the
// token (the first read then needs no request).
function documentInPage() {
  const holder = byId('first-document');
  if (!holder) return null;
  holder.remove();
  try { return JSON.parse(holder.textContent); } catch { return null; }
}

let board = null;
const preview = createPreview(byId('preview'));
let undo = null;

// A write that did not go through: the control goes back to the file's
// value unless the user has moved it again since, and the message stays
// beside it.
function notSaved({ id, widget, stillPending, message }) {
  const card = board.card(id);
  if (!card) return;
  if (!stillPending) {
    card.setBusy(false);
    card.update(widget, true);
  }
  card.setMessage(message);
}

const queue = createWriteQueue({
  api: createApi(undefined, { first: documentInPage() }),
  view: {
    show(doc, force) {
      board.show(doc, force);
      preview.show(doc);
      undo.show(doc);
    },
    busy(id, on) {
      const card = board.card(id);
      if (card) card.setBusy(on);
    },
    saved({ id, value, label, stillPending }) {
      const card = board.card(id);
      if (card) {
        card.setMessage('');
        if (!stillPending) card.setBusy(false);
      }
      announce('Saved ' + label + ': ' + showValue(value), 'ok');
    },
    refused(outcome) {
      notSaved(outcome);
      announce(outcome.label + ': ' + outcome.message, 'error');
    },
    failed(outcome) {
      notSaved(outcome);
      announce(outcome.label + ': not saved. ' + outcome.message, 'error');
    },
    // Said beside each control whose value was dropped, so that the next
    // write of that control that lands (saved, above) takes the words back.
    stale({ id, label, dropped }) {
      for (const other of dropped || [id]) {
        const card = board.card(other);
        if (!card) continue;
        if (!queue.moving(other)) card.setBusy(false);
        card.setMessage('Not written: the file changed on disk first. This now shows the file\'s value; ' +
                        'set it again to write yours.');
      }
      announce(label + ': not written, the file had changed on disk', 'error');
    },
    readFailed(status) { announce('Could not read the configuration (' + status + ')', 'error'); },
    noAccess() {
      setConnection('lost', 'No access');
      notice('This page has no access to the server. Open the address that `dialsmith serve` printed, with its token.');
    },
    unreachable() { setConnection('lost', 'Server unreachable'); },
  },
});
// The preview follows a value as the user sets it, before its write lands.
board = createBoard({
  write(id, value, options) {
    preview.live(id, value);
    queue.write(id, value, options);
  },
  moving: (id) => queue.moving(id),
});
undo = createHistory({ root: byId('history'), queue });

function listen() {
  let everOpen = false;
  listenEvents({
    open() {
      setConnection('live', 'Live');
      // Versions announced while the stream was down are caught up here.
      if (everOpen) queue.refetch();
      everOpen = true;
    },
    version: (version) => queue.announced(version),
    state(state) { setConnection(state, state === 'lost' ? 'Disconnected' : 'Reconnecting…'); },
  });
}

wireNotice();
queue.refetch().then(listen);
