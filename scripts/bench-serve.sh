#!/usr/bin/env bash
# Times `dialsmith serve` on a copy of examples/wezterm.lua:
#
#   - the write round trip: PUT /api/widgets/widget-font-size → the file is
#     replaced → the "version" event reaches a client listening on
#     /api/events (median and 99th percentile), with the PUT's own answer time;
#   - one `dialsmith set FILE config.font_size=N` process, for comparison;
#   - the time to first byte of the page (GET /, a new connection each time).
#
#   scripts/bench-serve.sh <path-to-dialsmith> [rounds]
#
# Needs node (scripts/install-deps.sh installs it). Loopback only.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <path-to-dialsmith> [rounds]" >&2
  exit 2
fi
dialsmith=$(realpath "$1")
rounds=${2:-300}
if [[ ! -x $dialsmith ]]; then
  echo "bench-serve: $dialsmith is not an executable" >&2
  exit 1
fi
command -v node >/dev/null || { echo "bench-serve: node is missing (scripts/install-deps.sh)" >&2; exit 1; }
example="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/wezterm.lua"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/served.lua"
cp "$example" "$work/set.lua"

node - "$dialsmith" "$work" "$rounds" <<'JS'
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const http = require('node:http');
const path = require('node:path');

const [dialsmith, work, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);
const now = () => Number(process.hrtime.bigint()) / 1e6;  // milliseconds

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(`${name.padEnd(44)} median ${at(0.5).toFixed(2).padStart(7)} ms   p99 ${at(0.99).toFixed(2).padStart(7)} ms   (n=${sorted.length})`);
}

function startServer() {
  const server = spawn(dialsmith, ['serve', path.join(work, 'served.lua'), '--port', '0'], { env: { NO_COLOR: '1' } });
  let output = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address within 10 s:\n' + output)), 10000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+)/.exec(output);
      if (match) { clearTimeout(timer); resolve({ server, port: Number(match[1]), token: match[2] }); }
    });
    server.on('exit', (code) => reject(new Error(`serve exited with ${code}:\n${output}`)));
  });
}

function request(port, options, body) {
  return new Promise((resolve, reject) => {
    const started = now();
    const req = http.request({ host: '127.0.0.1', port, ...options }, (res) => {
      const firstByte = now() - started;
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { data += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, body: data, firstByte }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

async function main() {
  const { server, port, token } = await startServer();
  const auth = { Authorization: `Bearer ${token}` };
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });

  // A client listening to the events: the arrival time of each version.
  const arrivals = new Map();
  let wake = null;
  await new Promise((resolve) => {
    http.get({ host: '127.0.0.1', port, path: '/api/events', headers: auth }, (res) => {
      res.setEncoding('utf8');
      let buffer = '';
      res.on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const event = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const data = /^data: (.*)$/m.exec(event);
          if (data) arrivals.set(JSON.parse(data[1]).version, now());
          if (wake) wake();
        }
      });
      resolve();
    });
  });

  const config = await request(port, { path: '/api/config', headers: auth, agent });
  let version = JSON.parse(config.body).version;
  const roundTrips = [];
  const answers = [];
  for (let i = 0; i < rounds; i++) {
    const started = now();
    const reply = await request(port, {
      method: 'PUT', path: '/api/widgets/widget-font-size', agent,
      headers: { ...auth, 'Content-Type': 'application/json' },
    }, JSON.stringify({ value: 14 + (i % 2), version }));
    if (reply.status !== 200) throw new Error(`PUT answered ${reply.status}: ${reply.body}`);
    answers.push(now() - started);
    version = JSON.parse(reply.body).version;
    while (!(arrivals.get(version) >= started)) await new Promise((resolve) => { wake = resolve; });
    roundTrips.push(arrivals.get(version) - started);
  }

  const setRuns = [];
  for (let i = 0; i < Math.min(rounds, 100); i++) {
    const started = now();
    const run = spawnSync(dialsmith, ['set', path.join(work, 'set.lua'), `config.font_size=${14 + (i % 2)}`]);
    if (run.status !== 0) { console.log(`dialsmith set failed: ${run.stderr}`); break; }
    setRuns.push(now() - started);
  }

  const firstBytes = [];
  for (let i = 0; i < rounds; i++) {
    const reply = await request(port, { path: '/', agent: false });
    if (reply.status !== 200) throw new Error(`GET / answered ${reply.status}`);
    firstBytes.push(reply.firstByte);
  }

  summary('write round trip (PUT → file → event)', roundTrips);
  summary('  of which the PUT answer', answers);
  if (setRuns.length) summary('one `dialsmith set` process', setRuns);
  summary('page time to first byte (new connection)', firstBytes);

  agent.destroy();
  server.kill('SIGTERM');
  const code = await new Promise((resolve) => server.once('exit', resolve));
  process.exit(code === 0 ? 0 : 1);
}

main().catch((error) => { console.error(`bench-serve: ${error.message}`); process.exit(1); });
JS
