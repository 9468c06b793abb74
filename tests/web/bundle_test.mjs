// The build's joining of the page's modules into one script
// (src-cli/src/serve/bundle_page.py): the script behaves as the modules do
// (each runs once, after what it imports, with the names it imports), and
// any module language it cannot join stops the build with a message.
//
//   node --test tests/web/
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '../../src-cli/src/serve/bundle_page.py');

// Writes `files` ({ path: text }) into a fresh folder and joins them from main.js.
function join_(files) {
  const dir = mkdtempSync(join(tmpdir(), 'dialsmith-bundle-'));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, 'web', name)), { recursive: true });
    writeFileSync(join(dir, 'web', name), text);
  }
  const output = join(dir, 'app.mjs');
  const run = spawnSync('python3', [SCRIPT, join(dir, 'web'), 'main.js', output], { encoding: 'utf8' });
  return { dir, output, status: run.status, stderr: run.stderr };
}

test('the joined script runs each module once, after its imports, with the names it imports', async (t) => {
  const { dir, output, status, stderr } = join_({
    'main.js': [
      "import { twice, NAME as name } from './lib/maths.js';",
      "import * as words from './words.js';",
      "import {",
      "  shout,",
      "} from './words.js';",
      "globalThis.__bundle.order.push('main');",
      "globalThis.__bundle.result = [twice(21), name, words.shout('hi'), shout('yo'), Object.isFrozen(words)];",
    ].join('\n'),
    'lib/maths.js': [
      "import { log } from '../words.js';",
      "log('maths');",
      "export const NAME = 'maths';",
      "export function twice(n) { return helper(n) * 2; }",
      "function helper(n) { return n; }",
    ].join('\n'),
    'words.js': [
      "export function log(what) { globalThis.__bundle.order.push(what); }",
      "log('words');",
      "export const shout = (s) => s.toUpperCase() + '!';",
      "export class Unused {}",
      "export async function later() { return 1; }",
      "// a comment that says export and import is left alone",
    ].join('\n'),
  });
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  assert.equal(status, 0, stderr);
  globalThis.__bundle = { order: [] };
  await import(pathToFileURL(output));
  assert.deepEqual(globalThis.__bundle.order, ['words', 'maths', 'main'], 'each module once, imports first');
  assert.deepEqual(globalThis.__bundle.result, [42, 'maths', 'HI!', 'YO!', true]);
});

test('what the joining cannot keep the same stops the build, naming the file', (t) => {
  const cases = [
    { name: 'a default export', files: { 'main.js': 'export default 1;' }, message: /main\.js: an export other/ },
    { name: 'an export list', files: { 'main.js': 'const a = 1;\nexport { a };' }, message: /main\.js: an export other/ },
    { name: 'an exported let', files: { 'main.js': 'export let a = 1;' }, message: /main\.js: an export other/ },
    { name: 'a re-export', files: { 'main.js': "export * from './x.js';", 'x.js': '' }, message: /an export other/ },
    { name: 'a dynamic import', files: { 'main.js': "const x = import('./x.js');" }, message: /main\.js: an import/ },
    { name: 'import.meta', files: { 'main.js': 'const u = import.meta.url;' }, message: /main\.js: an import/ },
    { name: 'a side-effect import', files: { 'main.js': "import './x.js';", 'x.js': '' }, message: /main\.js: an import/ },
    { name: 'an import by package name', files: { 'main.js': "import { a } from 'lib';" }, message: /only relative paths/ },
    {
      name: 'a name the module does not export',
      files: { 'main.js': "import { b } from './x.js';", 'x.js': 'export const a = 1;' },
      message: /main\.js: x\.js does not export b/,
    },
    {
      name: 'a cycle',
      files: { 'main.js': "import { a } from './x.js';", 'x.js': "import { m } from './main.js';\nexport const a = 1;" },
      message: /import cycle: main\.js -> x\.js -> main\.js/,
    },
    { name: 'a missing module', files: { 'main.js': "import { a } from './gone.js';" }, message: /cannot read gone\.js/ },
  ];
  for (const c of cases) {
    const { dir, output, status, stderr } = join_(c.files);
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    assert.equal(status, 1, `${c.name}: refused`);
    assert.match(stderr, c.message, c.name);
    assert.equal(existsSync(output), false, `${c.name}: no script left behind`);
  }
});
