// Keeps the page and the file in step: reads the document, writes the
// values the user sets, and tells the page (`view`) what came of each.
//
// - A control that moves writes at once, then at most once every `interval`
//   ms per widget, and its last value always. Each write makes WezTerm read
//   its configuration again, hence four a second at most while dragging.
// - A write marked `settled` ends a gesture (a drag let go, a pick made): its
//   value goes at once, without waiting for the interval; a value already on
//   its way is not sent twice.
// - One request at a time: each write carries the version the previous
//   answer produced, and a read never overlaps a write (a read that answered
//   after a write would put the page back on an older version).
// - 422 (the value was refused): the control goes back to the file's value
//   and the message is reported; nothing was written.
// - 409 (the file changed on disk first): nothing was written; every value
//   still waiting is dropped, the page shows the file as it is now (the
//   controls included) and `stale` names the widgets whose values were
//   dropped. What the user sets after that is a new write on the new version.
//
// Plain code: no DOM. The API, the clock and the timer are handed in.
//
//   api:  { getConfig(), putWidget(id, value, version) } -> Promise<{ status, data }>
//   view: show(doc, force)       a new document; `force` resets every control
//         busy(id, on)           a widget's write is waiting / done
//         saved(outcome)         outcome: { id, widget, value, label, stillPending }
//         refused(outcome)       ... plus `message`; the value was refused (422)
//         failed(outcome)        ... plus `message`; any other failed write
//         stale(outcome)         the file had changed (409); the document is shown.
//                                `dropped`: ids of every widget whose value was
//                                not written (the refused one first)
//         readFailed(status)     GET /api/config answered something else than 200
//         noAccess()             ... answered 401 or 403
//         unreachable()          ... got no answer
import { same } from './values.js';

export const WRITE_INTERVAL_MS = 250;

export function createWriteQueue({
  api,
  view,
  interval = WRITE_INTERVAL_MS,
  now = () => performance.now(),
  setTimer = (fn, ms) => setTimeout(fn, ms),
}) {
  let doc = null;               // the document the page shows
  const pending = new Map();    // widget id -> latest value still to write
  const due = new Set();        // widget ids whose waiting value goes without waiting
  const lastSent = new Map();   // widget id -> time of its last write
  let inFlight = null;          // { id, value } of the write under way
  let writeTimer = null;
  let refetchWanted = false;    // a new version was announced while writing
  let fetching = null;          // the read under way

  function idle() { return !inFlight && pending.size === 0; }

  function findWidget(id) {
    return doc && doc.widgets ? doc.widgets.find((w) => w.id === id) : undefined;
  }

  function show(next, force) {
    doc = next;
    view.show(next, force || false);
  }

  // Reads the document again, or once the writes under way are done.
  function refetch() {
    if (fetching || !idle()) { refetchWanted = true; return fetching || Promise.resolve(); }
    refetchWanted = false;
    fetching = (async () => {
      try {
        const { status, data } = await api.getConfig();
        if (status === 200 && data) show(data, false);
        else if (status === 401 || status === 403) view.noAccess();
        else view.readFailed(status);
      } catch {
        view.unreachable();
      } finally {
        fetching = null;
        if (pending.size) pump();
        else if (refetchWanted) refetch();
      }
    })();
    return fetching;
  }

  // Queues the latest value of a widget. `settled`: the gesture is over, the
  // value goes as soon as no other request is under way.
  function write(id, value, { settled = false } = {}) {
    const waiting = pending.has(id);
    if (settled && !waiting && inFlight && inFlight.id === id && same(inFlight.value, value)) return;
    if (!waiting || !same(pending.get(id), value)) {
      pending.set(id, value);
      if (!waiting) view.busy(id, true);
    }
    if (settled) due.add(id); else due.delete(id);
    pump();
  }

  function pump() {
    if (inFlight || fetching || pending.size === 0) return;
    const at = now();
    let soonest = Infinity;
    for (const [id, value] of pending) {
      const ready = due.has(id) ? -Infinity : (lastSent.get(id) ?? -Infinity) + interval;
      if (ready <= at) {
        pending.delete(id);
        due.delete(id);
        send(id, value);
        return;
      }
      soonest = Math.min(soonest, ready);
    }
    if (!writeTimer) {
      writeTimer = setTimer(() => { writeTimer = null; pump(); }, Math.max(0, soonest - at));
    }
  }

  async function send(id, value) {
    const widget = findWidget(id);
    if (!doc || !widget || same(widget.value, value)) {
      if (!pending.has(id)) view.busy(id, false);
      afterWrite();
      return;
    }
    inFlight = { id, value };
    lastSent.set(id, now());
    let result;
    try {
      result = await api.putWidget(id, value, doc.version);
    } catch {
      result = { status: 0, data: null };
    }
    inFlight = null;
    const label = widget.label || widget.key;
    const { status, data } = result;
    const outcome = { id, value, label };
    if (status === 200 && data) {
      show(data, false);
      view.saved({ ...outcome, widget: findWidget(id), stillPending: pending.has(id) });
    } else if (status === 409) {
      const dropped = [id, ...[...pending.keys()].filter((other) => other !== id)];
      pending.clear();
      due.clear();
      if (data && data.widgets) show(data, true); else await refetch();
      view.stale({ ...outcome, widget: findWidget(id), stillPending: pending.has(id), dropped });
    } else {
      const message = (data && data.error) ||
        (status === 422 ? 'The value was refused.' : status === 0 ? 'The server cannot be reached.' : 'Error ' + status + '.');
      const report = { ...outcome, widget: findWidget(id), stillPending: pending.has(id), message };
      if (status === 422) view.refused(report); else view.failed(report);
    }
    afterWrite();
  }

  function afterWrite() {
    if (pending.size) pump();
    else if (refetchWanted) refetch();
  }

  return {
    write,
    refetch,
    // A version the server announced: read it unless the page shows it already.
    announced(version) {
      if (doc && version === doc.version) return;
      refetch();
    },
    // Whether the page must leave this widget's control alone: the user's
    // value is waiting or on its way.
    moving(id) { return pending.has(id) || (inFlight !== null && inFlight.id === id); },
    document: () => doc,
  };
}
