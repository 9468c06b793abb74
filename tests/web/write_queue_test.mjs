// The write queue of the tuner page against a fake server, a fake clock and
// a recording view: throttling, ordering of requests and versions, and what
// each answer of the server does to the page.
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createApi } from '../../web/api.js';
import { createWriteQueue, WRITE_INTERVAL_MS } from '../../web/write_queue.js';

const INTERVAL = 100;

// Lets every promise that can settle do so.
const settle = () => new Promise((resolve) => setImmediate(resolve));

function fakeClock() {
  let timers = [];
  const clock = {
    now: 0,
    setTimer(fn, ms) {
      const timer = { at: clock.now + ms, fn };
      timers.push(timer);
      return timer;
    },
    // Moves time on by `ms`, firing each timer that falls due at its time.
    async advance(ms) {
      const end = clock.now + ms;
      for (;;) {
        await settle();
        const due = timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
        if (!due) break;
        timers = timers.filter((t) => t !== due);
        clock.now = Math.max(clock.now, due.at);
        due.fn();
      }
      clock.now = end;
      await settle();
    },
  };
  return clock;
}

function doc(version, values) {
  return {
    version,
    file: 'wezterm.lua',
    widgets: Object.entries(values).map(([id, value]) => ({ id, key: 'config.' + id, label: id, kind: 'slider', value })),
  };
}

// A server behind a fake fetch. Answers come from `respond(request)` (which
// may return a promise to hold the answer back, or throw for a request that
// never gets one); by default a write is taken and bumps the version.
function fakeServer(initial) {
  const server = {
    doc: initial,
    requests: [],
    inFlight: 0,
    mostInFlight: 0,
    respond(request) {
      if (request.method === 'GET') return { status: 200, data: server.doc };
      const id = decodeURIComponent(request.path.slice('/api/widgets/'.length));
      const values = Object.fromEntries(server.doc.widgets.map((w) => [w.id, w.value]));
      values[id] = request.body.value;
      server.doc = doc('v' + (Number(server.doc.version.slice(1)) + 1), values);
      return { status: 200, data: server.doc };
    },
    async fetch(path, init) {
      const request = { method: init.method, path, body: init.body === undefined ? undefined : JSON.parse(init.body) };
      server.requests.push(request);
      server.inFlight += 1;
      server.mostInFlight = Math.max(server.mostInFlight, server.inFlight);
      try {
        const { status, data } = await server.respond(request);
        return { status, json: async () => { if (data === undefined) throw new SyntaxError('no body'); return data; } };
      } finally {
        server.inFlight -= 1;
      }
    },
    writes() { return server.requests.filter((r) => r.method === 'PUT'); },
    reads() { return server.requests.filter((r) => r.method === 'GET').length; },
  };
  return server;
}

function recordingView() {
  const view = { events: [], shown: [] };
  for (const name of ['busy', 'saved', 'refused', 'failed', 'stale', 'readFailed', 'noAccess', 'unreachable']) {
    view[name] = (...args) => view.events.push([name, ...args]);
  }
  view.show = (d, force) => { view.shown.push({ version: d.version, force }); view.events.push(['show', d.version, force]); };
  view.of = (name) => view.events.filter((e) => e[0] === name).map((e) => e.slice(1));
  return view;
}

// A queue on a fresh server, with the first document already read.
async function setup(values = { font_size: 13, line_height: 1 }) {
  const server = fakeServer(doc('v1', values));
  const clock = fakeClock();
  const view = recordingView();
  const queue = createWriteQueue({
    api: createApi((path, init) => server.fetch(path, init)),
    view, interval: INTERVAL, now: () => clock.now, setTimer: clock.setTimer,
  });
  await queue.refetch();
  return { server, clock, view, queue };
}

// Holds every answer back until released, in the order they were asked.
function holdAnswers(server) {
  const held = [];
  const answer = server.respond;
  server.respond = (request) => new Promise((resolve, reject) => held.push({ request, resolve, reject, answer }));
  return {
    held,
    async release(override) {
      const next = held.shift();
      if (override instanceof Error) next.reject(override);
      else next.resolve(override ?? next.answer(next.request));
      await settle();
    },
  };
}

test('a dragged control writes at most once per interval, and its last value always', async () => {
  const { server, clock, queue } = await setup();
  const sentAt = [];
  const answer = server.respond;
  server.respond = (request) => { if (request.method === 'PUT') sentAt.push(clock.now); return answer(request); };

  // A drag across 1 s: a new value every 7 ms, ending on 40.
  let value = 13;
  for (let t = 0; t < 1000; t += 7) {
    queue.write('font_size', value);
    value = Math.min(40, value + 1);
    await clock.advance(7);
  }
  queue.write('font_size', 40);
  await clock.advance(500);

  const writes = server.writes();
  assert.ok(writes.length >= 2 && writes.length <= 1000 / INTERVAL + 1, `${writes.length} writes in 1 s`);
  for (let i = 1; i < sentAt.length; i++) {
    assert.ok(sentAt[i] - sentAt[i - 1] >= INTERVAL, `writes ${sentAt[i - 1]} and ${sentAt[i]} ms are too close`);
  }
  assert.equal(writes.at(-1).body.value, 40, 'the last value reaches the file');
  assert.deepEqual(server.doc.widgets.find((w) => w.id === 'font_size').value, 40);
  assert.equal(queue.moving('font_size'), false);
});

test('the first change writes at once; a quick last change waits for the interval, then is written', async () => {
  const { server, clock, queue } = await setup();
  queue.write('font_size', 14);
  await settle();
  assert.deepEqual(server.writes().map((w) => w.body.value), [14], 'the first change is not delayed');
  await clock.advance(10);
  queue.write('font_size', 15);
  queue.write('font_size', 16);
  await clock.advance(INTERVAL - 20);
  assert.equal(server.writes().length, 1, 'nothing more before the interval is over');
  assert.equal(queue.moving('font_size'), true, 'the waiting value keeps the control the user\'s');
  await clock.advance(20);
  assert.deepEqual(server.writes().map((w) => w.body.value), [14, 16], 'only the latest waiting value is written');
});

test('the interval is per widget: another widget writes at once', async () => {
  const { server, queue } = await setup();
  queue.write('font_size', 14);
  await settle();
  queue.write('line_height', 1.2);
  await settle();
  assert.deepEqual(server.writes().map((w) => [w.path, w.body.value]),
    [['/api/widgets/font_size', 14], ['/api/widgets/line_height', 1.2]]);
});

test('one request at a time, each write carrying the version of the answer before it', async () => {
  const { server, clock, queue } = await setup();
  const gate = holdAnswers(server);
  queue.write('font_size', 14);
  queue.write('line_height', 1.1);
  await settle();
  assert.equal(gate.held.length, 1, 'the second write waits for the first answer');
  queue.announced('v2');
  await gate.release();
  await settle();
  assert.equal(gate.held.length, 1);
  assert.equal(gate.held[0].request.method, 'PUT', 'an announced version is read only after the writes');
  await gate.release();
  await clock.advance(0);
  assert.equal(gate.held[0].request.method, 'GET');
  await gate.release();
  assert.equal(server.mostInFlight, 1, 'never two requests at once');
  assert.deepEqual(server.writes().map((w) => w.body.version), ['v1', 'v2']);
  assert.equal(queue.document().version, 'v3');
});

test('a write waits for a read under way', async () => {
  const { server, queue } = await setup();
  const gate = holdAnswers(server);
  const read = queue.refetch();
  queue.write('font_size', 14);
  await settle();
  assert.equal(gate.held.length, 1);
  assert.equal(gate.held[0].request.method, 'GET');
  await gate.release({ status: 200, data: doc('v7', { font_size: 13, line_height: 1 }) });
  await read;
  await settle();
  assert.equal(gate.held[0].request.body.version, 'v7', 'the write carries the version just read');
  await gate.release();
  assert.equal(server.mostInFlight, 1);
});

test('an announced version the page shows already is not read again', async () => {
  const { server, queue } = await setup();
  queue.announced('v1');
  await settle();
  assert.equal(server.reads(), 1);
  queue.announced('v2');
  await settle();
  assert.equal(server.reads(), 2);
});

test('a value the file already has is not written', async () => {
  const { server, view, queue } = await setup();
  queue.write('font_size', 13);
  await settle();
  assert.equal(server.writes().length, 0);
  assert.deepEqual(view.of('busy'), [['font_size', true], ['font_size', false]]);
});

test('saved: the page shows the new document, then the widget is no longer busy', async () => {
  const { view, queue } = await setup();
  view.events.length = 0;
  queue.write('font_size', 14);
  await settle();
  assert.deepEqual(view.events.map((e) => e[0]), ['busy', 'show', 'saved']);
  assert.deepEqual(view.events[1], ['show', 'v2', false]);
  const [saved] = view.of('saved')[0];
  assert.deepEqual([saved.id, saved.value, saved.label, saved.stillPending], ['font_size', 14, 'font_size', false]);
});

// What each failed write does. `again` is a second value set while the
// first was on its way.
const failures = [
  {
    name: '422 with the server\'s reason',
    answer: { status: 422, data: { error: 'font_size must be at most 32' } },
    report: 'refused', message: 'font_size must be at most 32',
  },
  {
    name: '422 without a body',
    answer: { status: 422, data: undefined },
    report: 'refused', message: 'The value was refused.',
  },
  {
    name: 'another error status',
    answer: { status: 500, data: { error: 'disk full' } },
    report: 'failed', message: 'disk full',
  },
  {
    name: 'an error status without a body',
    answer: { status: 503, data: undefined },
    report: 'failed', message: 'Error 503.',
  },
  {
    name: 'no answer at all',
    answer: new Error('connection refused'),
    report: 'failed', message: 'The server cannot be reached.',
  },
];

for (const c of failures) {
  test(`a write that fails (${c.name}) reports, shows the file's value and keeps the version`, async () => {
    const { server, view, queue } = await setup();
    const gate = holdAnswers(server);
    queue.write('font_size', 99);
    await settle();
    await gate.release(c.answer);
    const [[report]] = view.of(c.report);
    assert.equal(report.message, c.message);
    assert.equal(report.widget.value, 13, 'the file\'s value, for the control to go back to');
    assert.equal(report.stillPending, false);
    assert.equal(queue.moving('font_size'), false);
    assert.equal(server.reads(), 1, 'a failed write reads nothing');
    assert.equal(queue.document().version, 'v1');

    queue.write('line_height', 1.5);
    await settle();
    await gate.release();
    assert.equal(server.writes().at(-1).body.version, 'v1', 'the next write carries the version still current');
  });

  test(`a write that fails (${c.name}) while the user moved on keeps the newer value and writes it`, async () => {
    const { server, clock, view, queue } = await setup();
    const gate = holdAnswers(server);
    queue.write('font_size', 99);
    await settle();
    queue.write('font_size', 20);
    await gate.release(c.answer);
    const [[report]] = view.of(c.report);
    assert.equal(report.stillPending, true, 'the control keeps the user\'s newer value');
    await clock.advance(INTERVAL);
    await gate.release();
    assert.deepEqual(server.writes().map((w) => w.body.value), [99, 20]);
  });
}

test('409 with the current document: nothing waiting is written, the page shows the file, forced', async () => {
  const { server, clock, view, queue } = await setup();
  const gate = holdAnswers(server);
  queue.write('font_size', 14);
  await settle();
  queue.write('font_size', 15);
  queue.write('line_height', 1.4);
  const onDisk = doc('v5', { font_size: 18, line_height: 1 });
  view.events.length = 0;
  await gate.release({ status: 409, data: onDisk });
  await clock.advance(10 * INTERVAL);

  assert.equal(gate.held.length, 0, 'the values set meanwhile are dropped');
  assert.deepEqual(server.writes().map((w) => w.body.value), [14]);
  assert.deepEqual(view.events.map((e) => e[0]), ['show', 'stale']);
  assert.deepEqual(view.events[0], ['show', 'v5', true]);
  assert.equal(view.of('stale')[0][0].label, 'font_size');
  assert.equal(queue.moving('font_size'), false);
  assert.equal(queue.moving('line_height'), false);

  queue.write('font_size', 16);
  await settle();
  assert.equal(gate.held[0].request.body.version, 'v5', 'the next write carries the version of the file on disk');
});

test('409 without a document: the page reads the file, then reports', async () => {
  const { server, view, queue } = await setup();
  const gate = holdAnswers(server);
  queue.write('font_size', 14);
  await settle();
  view.events.length = 0;
  await gate.release({ status: 409, data: { error: 'stale' } });
  assert.equal(gate.held[0].request.method, 'GET');
  await gate.release({ status: 200, data: doc('v9', { font_size: 20, line_height: 1 }) });
  await settle();
  assert.deepEqual(view.events.map((e) => e[0]), ['show', 'stale']);
  assert.deepEqual(view.events[0], ['show', 'v9', false]);
  assert.equal(queue.document().version, 'v9');
});

test('a read that fails is reported by its kind', async () => {
  const cases = [
    { answer: { status: 401, data: { error: 'token' } }, event: ['noAccess'] },
    { answer: { status: 403, data: undefined }, event: ['noAccess'] },
    { answer: { status: 500, data: undefined }, event: ['readFailed', 500] },
    { answer: new Error('offline'), event: ['unreachable'] },
  ];
  for (const c of cases) {
    const { server, view, queue } = await setup();
    const gate = holdAnswers(server);
    view.events.length = 0;
    const read = queue.refetch();
    await settle();
    await gate.release(c.answer);
    await read;
    assert.deepEqual(view.events, [c.event], JSON.stringify(c.answer.status ?? c.answer.message));
    assert.equal(queue.document().version, 'v1', 'the page keeps what it showed');
  }
});

test('widget ids are encoded into the path, values and versions sent as JSON', async () => {
  const { server, queue } = await setup({ 'a/b c': 'x' });
  queue.write('a/b c', 'y"z');
  await settle();
  assert.deepEqual(server.writes(), [{ method: 'PUT', path: '/api/widgets/a%2Fb%20c', body: { value: 'y"z', version: 'v1' } }]);
});

// A queue with the page's own interval, as WezTerm sees it: each write is a reload.
async function setupDefault(values = { font_size: 13, line_height: 1 }) {
  const server = fakeServer(doc('v1', values));
  const clock = fakeClock();
  const view = recordingView();
  const queue = createWriteQueue({
    api: createApi((path, init) => server.fetch(path, init)),
    view, now: () => clock.now, setTimer: clock.setTimer,
  });
  await queue.refetch();
  const sentAt = [];
  const answer = server.respond;
  server.respond = (request) => { if (request.method === 'PUT') sentAt.push(clock.now); return answer(request); };
  return { server, clock, view, queue, sentAt };
}

test('a drag of 1.4 s writes at most four times a second, and the value let go at once', async () => {
  assert.equal(WRITE_INTERVAL_MS, 250);
  const { server, clock, queue, sentAt } = await setupDefault();
  // A range's input events: one per pointer move, every 16 ms, each a new value.
  let value = 13;
  for (let t = 0; t < 1400; t += 16) {
    value = value === 32 ? 8 : value + 1;
    queue.write('font_size', value);
    await clock.advance(16);
  }
  const releasedAt = clock.now;
  queue.write('font_size', value, { settled: true });
  await settle();
  const writes = server.writes();
  assert.equal(writes.at(-1).body.value, value, 'the value let go is written');
  assert.equal(sentAt.at(-1), releasedAt, 'without waiting for the interval');
  for (let start = 0; start < releasedAt; start += 50) {
    const inSecond = sentAt.filter((t) => t >= start && t < start + 1000).length;
    assert.ok(inSecond <= 5, `${inSecond} writes in the second from ${start} ms`);
  }
  for (let i = 1; i < sentAt.length - 1; i++) {
    assert.ok(sentAt[i] - sentAt[i - 1] >= WRITE_INTERVAL_MS, `writes at ${sentAt[i - 1]} and ${sentAt[i]} ms`);
  }
  await clock.advance(2000);
  assert.equal(server.writes().length, writes.length, 'nothing is written after the value let go');
  assert.equal(queue.moving('font_size'), false);
});

test('a settled write waits only for the request under way, and is not sent twice', async () => {
  const { server, clock, queue } = await setupDefault();
  const gate = holdAnswers(server);
  queue.write('font_size', 14);
  await settle();
  queue.write('font_size', 15);
  queue.write('font_size', 15, { settled: true });
  await settle();
  assert.equal(gate.held.length, 1, 'one request at a time, even for a settled value');
  await gate.release();
  await settle();
  assert.equal(clock.now, 0);
  assert.deepEqual(gate.held.map((h) => h.request.body), [{ value: 15, version: 'v2' }],
    'the settled value follows the answer at once');
  await gate.release();

  // Let go on the value already on its way: it is not sent again.
  await clock.advance(1000);
  queue.write('font_size', 16);
  await settle();
  queue.write('font_size', 16, { settled: true });
  await gate.release();
  await clock.advance(1000);
  assert.deepEqual(server.writes().map((w) => w.body.value), [14, 15, 16]);
});

test('the settled mark passed along by the callers between a control and the queue holds for that write only', async () => {
  const { server, clock, queue } = await setupDefault();
  // As the page passes it on: the kind's write, the card's, the board's.
  const board = { write: (id, value, options) => queue.write(id, value, options) };
  const control = (value, options) => board.write('font_size', value, options);
  control(14);
  await settle();
  await clock.advance(10);
  control(15);
  await settle();
  assert.equal(server.writes().length, 1, 'a move waits for the interval');
  control(15, { settled: true });
  await settle();
  assert.deepEqual(server.writes().map((w) => w.body.value), [14, 15]);
  control(16);
  await settle();
  assert.equal(server.writes().length, 2, 'the mark lasts for that one write only');
  control(16, {});
  await settle();
  assert.equal(server.writes().length, 2, 'options without the mark are a move');
  await clock.advance(WRITE_INTERVAL_MS);
  assert.deepEqual(server.writes().map((w) => w.body.value), [14, 15, 16]);
});

test('a conflict during a drag: the page shows the file, later moves are new writes on its version', async () => {
  const { server, clock, view, queue } = await setupDefault();
  const gate = holdAnswers(server);
  queue.write('font_size', 20);
  await settle();
  queue.write('font_size', 21);
  queue.write('line_height', 1.4);
  const onDisk = doc('v5', { font_size: 26, line_height: 1 });
  view.events.length = 0;
  await gate.release({ status: 409, data: onDisk });
  await clock.advance(1000);

  assert.equal(gate.held.length, 0, 'the values waiting at the conflict are not written');
  assert.deepEqual(view.events.map((e) => e[0]), ['show', 'stale']);
  assert.deepEqual(view.events[0], ['show', 'v5', true], 'every control shows the file');
  const [[stale]] = view.of('stale');
  assert.deepEqual(stale.dropped, ['font_size', 'line_height']);
  assert.equal(stale.widget.value, 26, 'the file\'s value, which the control now shows');
  assert.equal(queue.moving('font_size'), false);

  // Letting go where the control now stands (the file's value) writes nothing.
  queue.write('font_size', 26, { settled: true });
  await settle();
  assert.equal(gate.held.length, 0);

  // The user moves again: a new write, on the version of the file on disk,
  // and its success is what the page reports last.
  view.events.length = 0;
  queue.write('font_size', 24);
  await settle();
  assert.deepEqual(gate.held[0].request.body, { value: 24, version: 'v5' });
  await gate.release();
  assert.deepEqual(view.events.map((e) => e[0]), ['busy', 'show', 'saved']);
  assert.equal(view.of('saved')[0][0].value, 24);
  assert.equal(queue.document().widgets.find((w) => w.id === 'font_size').value, 24);
  assert.deepEqual(server.writes().map((w) => w.body.value), [20, 24]);
});

test('a conflict answered without a document: a move made while the file is read is written after it', async () => {
  const { server, clock, view, queue } = await setupDefault();
  const gate = holdAnswers(server);
  queue.write('font_size', 20);
  await settle();
  await gate.release({ status: 409, data: { error: 'stale' } });
  assert.equal(gate.held[0].request.method, 'GET');
  queue.write('font_size', 22);
  await gate.release({ status: 200, data: doc('v9', { font_size: 26, line_height: 1 }) });
  await settle();
  const [[stale]] = view.of('stale');
  assert.equal(stale.stillPending, true, 'the new move is not the one that was refused');
  await clock.advance(WRITE_INTERVAL_MS);
  assert.deepEqual(gate.held[0].request.body, { value: 22, version: 'v9' });
  await gate.release();
  assert.equal(view.events.at(-1)[0], 'saved');
});
