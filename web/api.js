// The page talks to nothing but its own server:
//   GET /api/config         the inspect document plus its "version"
//   PUT /api/widgets/{id}   {"value", "version"} -> 200 new document, 422 {"error"},
//                           409 current document (the file changed meanwhile)
//   GET /api/events         Server-Sent Events, "version" on every new content
//   POST /api/undo, /api/redo, /api/revert   {"version"} -> 200 new document,
//                           409 current document (stale) or {"error", "session"}
//                           (changed elsewhere since), 404 {"error"}: nothing to do
// The token of the address arrives as a cookie set with the page itself, so
// every request here carries it without the script ever seeing it.
//
// Answers are { status, data } with data the parsed JSON body or null; a
// request that never got an answer rejects.
//
// `first`, when given, is the document the page came with: the first
// getConfig() answers with it instead of asking.

export function createApi(fetchImpl = (...args) => fetch(...args), { first = null } = {}) {
  let early = first;

  async function answer(pending) {
    const response = await pending;
    let data = null;
    try { data = await response.json(); } catch { data = null; }
    return { status: response.status, data };
  }

  function request(method, path, body) {
    const init = { method, credentials: 'same-origin', headers: { Accept: 'application/json' }, cache: 'no-store' };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    return answer(fetchImpl(path, init));
  }

  return {
    request,
    getConfig() {
      if (early) {
        const data = early;
        early = null;
        return Promise.resolve({ status: 200, data });
      }
      return request('GET', '/api/config');
    },
    putWidget: (id, value, version) => request('PUT', '/api/widgets/' + encodeURIComponent(id), { value, version }),
    // `action`: 'undo', 'redo' or 'revert'.
    step: (action, version) => request('POST', '/api/' + action, { version }),
  };
}

// Follows the event stream: `open` on every (re)connection, `version` with
// each announced version, `state` with 'lost' or 'connecting' when it drops.
// Does nothing in a browser without EventSource.
export function listenEvents({ open, version, state }) {
  if (typeof EventSource === 'undefined') return;
  const source = new EventSource('/api/events', { withCredentials: true });
  source.addEventListener('open', () => open());
  source.addEventListener('version', (event) => {
    let announced = null;
    try { announced = JSON.parse(event.data).version; } catch { return; }
    version(announced);
  });
  source.addEventListener('error', () => {
    state(source.readyState === EventSource.CLOSED ? 'lost' : 'connecting');
  });
}
