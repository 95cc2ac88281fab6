// The npm package: packed from the build's npm/ folder, installed from the
// tarball into an empty project with no network, and used there.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { buildDir } from './build-dir.mjs';

const npmDir = fileURLToPath(new URL('npm/', buildDir));
const work = mkdtempSync(join(tmpdir(), 'namari-package-'));
const project = join(work, 'project');
let packed;

const npm = (args, cwd) =>
  execFileSync('npm', [...args, '--offline', '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd,
    encoding: 'utf8',
  });
const nodeIn = (cwd, args) => execFileSync(process.execPath, args, { cwd, encoding: 'utf8' });

before(() => {
  [packed] = JSON.parse(npm(['pack', '--json', '--pack-destination', work], npmDir));
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), '{ "name": "consumer", "private": true }\n');
  npm(['install', join(work, packed.filename)], project);
});
after(() => rmSync(work, { recursive: true, force: true }));

test('holds its entries, their types, the module, the README, the license and nothing else', () => {
  const files = packed.files.map((file) => file.path).sort();
  assert.deepEqual(files, [
    'LICENSE',
    'README.md',
    'converter.cjs',
    'namari.cjs',
    'namari.d.cts',
    'namari.d.ts',
    'namari.mjs',
    'namari.node.mjs',
    'namari.wasm',
    'package.json',
    'stream.cjs',
    'stream.d.cts',
    'stream.d.ts',
    'stream.mjs',
  ]);
});

test('its types name the files they import, as TypeScript resolves for Node (nodenext)', () => {
  for (const types of ['namari.d.ts', 'namari.d.cts', 'stream.d.ts', 'stream.d.cts']) {
    const text = readFileSync(join(npmDir, types), 'utf8');
    for (const [, from] of text.matchAll(/from '(\.[^']*)'/g)) {
      assert.match(from, /\.js$/, `${types} imports ${from}`);
    }
  }
});

test("carries the project's version", () => {
  const cmake = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
  const [, version] = cmake.match(/project\(namari VERSION ([0-9.]+)/);
  assert.equal(packed.version, version);
});

test('converts once installed, as the README shows', () => {
  assert.equal(nodeIn(project, ['-e', "console.log(require('namari').convert('です'))"]), 'だす\n');
  const line = "import('namari').then(m => console.log(m.convert('私は学生です。')))";
  assert.equal(nodeIn(project, ['-e', line]), 'おいだば学生だす。\n');
});

test('a CommonJS module of the project requires all it offers', () => {
  writeFileSync(
    join(project, 'use.cjs'),
    `const { convert, convertBytes, vocabulary, compileVocabulary, builtinVocabulary, replacements } = require('namari');
     const mine = compileVocabulary('学生\\tがくせい\\n', { base: builtinVocabulary });
     const { createConverter } = require('namari/stream');
     const converter = createConverter();
     let out = '';
     converter.on('data', (bytes) => (out += bytes));
     converter.on('end', () => console.log(JSON.stringify([
       convert('みっともないでしょう。'), [...convertBytes(Buffer.from('あなた\\r\\n'))], vocabulary.length, out,
       convert('私は学生です。', { vocabulary: mine }), replacements('私は学生です。').length,
     ])));
     converter.end('です。\\n');
    `,
  );
  const [converted, bytes, rows, streamed, mine, replaced] = JSON.parse(nodeIn(project, ['use.cjs']));
  assert.equal(converted, 'みったぐねだすべ。');
  assert.deepEqual(bytes, [...new TextEncoder().encode('おめさま\r\n')]);
  assert.equal(rows, 89);
  assert.equal(streamed, 'だす。\n');
  assert.equal(mine, 'おいだばがくせいだす。');
  assert.equal(replaced, 2);
});

// One instance behind require and import: the same functions and
// vocabulary, and a stream made through either.
test('require and import share one instance of the converter', () => {
  const same = `
    const [esm, esmStream] = [await import('namari'), await import('namari/stream')];
    const [cjs, cjsStream] = [require('namari'), require('namari/stream')];
    const names = ['convert', 'convertBytes', 'replacements', 'compileVocabulary', 'builtinVocabulary', 'vocabulary'];
    const same = names.every((name) => esm[name] === cjs[name]) &&
      esm.convert('学生', { vocabulary: cjs.compileVocabulary('学生\\tがくせい\\n') }) === 'がくせい';
    const row = cjs.vocabulary.find((row) => row.key === 'です');
    console.log(JSON.stringify([same && esmStream.createConverter === cjsStream.createConverter,
                                esm.convert(row.key) === row.replacement]));
  `;
  writeFileSync(
    join(project, 'same.mjs'),
    `import { createRequire } from 'node:module';\nconst require = createRequire(import.meta.url);\n${same}`,
  );
  writeFileSync(join(project, 'same.cjs'), `(async () => {\n${same}\n})();`);
  for (const file of ['same.mjs', 'same.cjs']) {
    assert.deepEqual(JSON.parse(nodeIn(project, [file])), [true, true], file);
  }
});

test('a module of the project imports all it offers', () => {
  writeFileSync(
    join(project, 'use.mjs'),
    `import { createRequire } from 'node:module';
     import { convert, convertBytes, vocabulary, compileVocabulary, replacements } from 'namari';
     const bytes = convertBytes(new TextEncoder().encode('あなた\\r\\n'));
     const mine = compileVocabulary('学生\\tがくせい\\n');
     const wasm = createRequire(import.meta.url).resolve('namari/namari.wasm');
     console.log(JSON.stringify([convert('みっともないでしょう。'), [...bytes], vocabulary.length,
                                 wasm.endsWith('/namari.wasm'), convert('学生', { vocabulary: mine }),
                                 replacements('学生', { vocabulary: mine })]));
    `,
  );
  const [converted, bytes, rows, wasmExported, mine, replaced] = JSON.parse(nodeIn(project, ['use.mjs']));
  assert.equal(mine, 'がくせい');
  assert.deepEqual(replaced, [{ start: 0, end: 2, outStart: 0, outEnd: 4, entry: 0 }]);
  assert.equal(converted, 'みったぐねだすべ。');
  assert.deepEqual(bytes, [...new TextEncoder().encode('おめさま\r\n')]);
  assert.equal(rows, 89);
  assert.ok(wasmExported);
});
