// The WebAssembly module through its loaders, as the npm package has them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import v8 from 'node:v8';
import vm from 'node:vm';

import { buildDir } from './build-dir.mjs';

// Both loaders of the one converter: the ES module of browsers, which
// instantiates the module asynchronously, and Node's CommonJS one, which
// does it at once.
const entries = {
  'namari.mjs': await import(new URL('npm/namari.mjs', buildDir)),
  'namari.cjs': createRequire(import.meta.url)(fileURLToPath(new URL('npm/namari.cjs', buildDir))),
};
const { convert, convertBytes, vocabulary, compileVocabulary, builtinVocabulary, replacements } = entries['namari.mjs'];

const utf8 = (text) => new TextEncoder().encode(text);
const bytes = (...parts) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === 'string' ? [...utf8(part)] : part)));

// A small generator of its own, so that a failure can be run again.
function random(seed) {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * below);
  };
}

describe('convert', () => {
  const cases = [
    ['a sentence', '私は学生です。', 'おいだば学生だす。'],
    ['the longest key wins', 'わたしは、ありません。', 'おいは、ねえっす。'],
    ['each line end kept as it is', 'です。\nです。\r\nです。', 'だす。\nだす。\r\nだす。'],
    ['a last line end kept', 'です。\n', 'だす。\n'],
    ['a word cut by the line end kept', 'みっともないでしょ\nでしょう。', 'みったぐねでしょ\nだすべ。'],
    ['a CR inside a line is a character', 'です\r。', 'だす\r。'],
    ['SUB is a character', 'a\x1Aです。', 'a\x1Aだす。'],
    ['characters beyond U+FFFF kept', '😀あなた😀', '😀おめさま😀'],
    ['characters of every width kept', 'aé\u0800\uD7FF\uE000\uFFFF😀\u{10FFFF}', 'aé\u0800\uD7FF\uE000\uFFFF😀\u{10FFFF}'],
    ['a byte order mark kept', '\uFEFFです。', '\uFEFFだす。'],
    ['an unpaired surrogate becomes U+FFFD', 'あなた\uD800', 'おめさま\uFFFD'],
    ['nothing', '', ''],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => {
      for (const [entry, namari] of Object.entries(entries)) {
        assert.equal(namari.convert(input), expected, entry);
      }
    });
  }

  test('only a string', () => {
    for (const input of [undefined, 42, utf8('です')]) {
      assert.throws(() => convert(input), TypeError);
    }
  });

  test('a text of 100 MB', () => {
    const line = '私は学生です。\r\n';
    const count = Math.ceil(100e6 / utf8(line).length);
    assert.equal(convert(line.repeat(count)), 'おいだば学生だす。\r\n'.repeat(count));
  });
});

describe('convertBytes', () => {
  const cases = [
    ['UTF-8', bytes('私は学生です。'), bytes('おいだば学生だす。')],
    ['a stray byte copied and never part of a word', bytes('で', [0x80], 'す。'), bytes('で', [0x80], 'す。')],
    ['a cut sequence copied', bytes('です。', [0xe3, 0x81], '\n', [0xff]), bytes('だす。', [0xe3, 0x81], '\n', [0xff])],
    ['an overlong form copied', bytes([0xc0, 0xae], 'です。'), bytes([0xc0, 0xae], 'だす。')],
    ['NUL is a character', bytes('です', [0], 'です。'), bytes('だす', [0], 'だす。')],
    ['nothing', bytes(), bytes()],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => {
      for (const [entry, namari] of Object.entries(entries)) {
        assert.deepEqual(namari.convertBytes(input), expected, entry);
      }
    });
  }

  test('reads only the view it is given', () => {
    const whole = bytes('あなた', 'です。', 'あなた');
    const view = whole.subarray(9, 18);
    assert.deepEqual(convertBytes(view), bytes('だす。'));
    assert.deepEqual(convertBytes(Buffer.from('です。')), bytes('だす。'));
  });

  test('gives an array of its own, which the next call leaves alone', () => {
    const first = convertBytes(bytes('あなた'));
    convertBytes(bytes('ください。'.repeat(100_000)));
    assert.deepEqual(first, bytes('おめさま'));
  });

  test('only a Uint8Array', () => {
    for (const input of ['です', [0xe3], new Uint16Array(2), new DataView(new ArrayBuffer(2)), undefined]) {
      assert.throws(() => convertBytes(input), TypeError);
    }
  });

  test('a Uint8Array from another realm, as test runners and frames make them', () => {
    const input = [...bytes('私は学生です。')];
    const foreign = vm.runInNewContext('Uint8Array.from(input)', { input });
    assert.ok(!(foreign instanceof Uint8Array));
    const foreignOthers = vm.runInNewContext(
      '[Uint16Array.from(input), new DataView(new ArrayBuffer(2)), { length: 0 }]',
      { input },
    );
    for (const [entry, namari] of Object.entries(entries)) {
      assert.deepEqual(namari.convertBytes(foreign), bytes('おいだば学生だす。'), entry);
      for (const other of foreignOthers) {
        assert.throws(() => namari.convertBytes(other), TypeError, entry);
      }
    }
  });
});

describe('vocabularies of ones own', () => {
  const mine = (text) => compileVocabulary(text, { base: builtinVocabulary });

  test("over the built-in one, the visitor's key wins and the rest stays", () => {
    const cases = [
      ['学生\tがくせい\n', '私は学生です。', 'おいだばがくせいだす。'],
      ['です\tだべ\n', '私は学生です。', 'おいだば学生だべ。'],
      // Kept as it is by mapping it to itself: the longer key wins.
      ['コマンド\tコマンド\n', 'コマンドです', 'コマンドだす'],
      ['# a comment\n\r\n学生\t\r\n', '学生です', 'だす'],
      ['\uFEFF学生\tがくせい', '学生', 'がくせい'],
    ];
    for (const [text, input, expected] of cases) {
      for (const [entry, namari] of Object.entries(entries)) {
        const v = namari.compileVocabulary(text, { base: namari.builtinVocabulary });
        assert.equal(namari.convert(input, { vocabulary: v }), expected, `${entry}: ${text}`);
        assert.deepEqual(namari.convertBytes(utf8(input), { vocabulary: v }), utf8(expected), `${entry}: ${text}`);
        v.free();
      }
    }
  });

  test('over none, only its own words', () => {
    const v = compileVocabulary(utf8('学生\tがくせい\n'));
    assert.equal(v.size, 1);
    assert.deepEqual(v.entry(0), { key: '学生', replacement: 'がくせい' });
    assert.equal(convert('私は学生です。', { vocabulary: v }), '私はがくせいです。');
  });

  test('the built-in one as an object gives the built-in output and rows', () => {
    assert.equal(builtinVocabulary.size, 89);
    assert.deepEqual(builtinVocabulary.entry(0), vocabulary[0]);
    for (const past of [89, 2 ** 32, 2 ** 32 + 1, -1, 0.5]) {
      assert.equal(builtinVocabulary.entry(past), undefined, String(past));
    }
    const text = vocabulary.map((row) => row.key).join('\n');
    assert.equal(convert(text, { vocabulary: builtinVocabulary }), convert(text));
    builtinVocabulary.free();
    assert.equal(builtinVocabulary.size, 89);
  });

  test('a vocabulary as its printed rows gives the built-in output', () => {
    const printed = compileVocabulary(vocabulary.map((row) => `${row.key}\t${row.replacement}\n`).join(''));
    const text = vocabulary.map((row, i) => row.key.slice(0, 1 + (i % row.key.length))).join('x\r\n');
    assert.equal(convert(text, { vocabulary: printed }), convert(text));
  });

  test('a broken text throws with each line and reason', () => {
    const cases = [
      ['学生がくせい\n', [[1, 0, /no TAB/]]],
      ['a\tb\n\tc\n', [[2, 0, /empty key/]]],
      ['a\tb\tc\n', [[1, 4, /second TAB at column 4/]]],
      ['あ\tい\nあ\tう\n', [[2, 0, /the same key as on line 1/]]],
      [bytes('あ', [0xff], '\tい\n'), [[1, 2, /invalid UTF-8 at column 2/]]],
      [`${'あ'.repeat(86)}\tい\n`, [[1, 0, /258 bytes, more than 255/]]],
      ['a\n'.repeat(30), Array.from({ length: 20 }, (_, i) => [i + 1, 0, /no TAB/])],
    ];
    for (const [text, expected] of cases) {
      for (const [entry, namari] of Object.entries(entries)) {
        assert.throws(
          () => namari.compileVocabulary(text, { name: 'mine.tsv' }),
          (error) => {
            assert.deepEqual(
              error.errors.map(({ line, column }) => [line, column]),
              expected.map(([line, column]) => [line, column]),
              entry,
            );
            assert.equal(error.line, expected[0][0]);
            assert.equal(error.column, expected[0][1]);
            const lines = error.message.split('\n');
            expected.forEach(([line, , reason], i) => {
              assert.match(error.errors[i].reason, reason);
              assert.equal(lines[i], `namari: mine.tsv:${line}: ${error.errors[i].reason}`);
            });
            return true;
          },
        );
      }
    }
  });

  test('only a string or bytes, and a vocabulary of the same module, not freed', () => {
    for (const input of [undefined, 42, ['a\tb']]) {
      assert.throws(() => compileVocabulary(input), TypeError);
    }
    const cjs = entries['namari.cjs'];
    const foreign = cjs.compileVocabulary('a\tb\n');
    for (const use of [
      () => convert('a', { vocabulary: foreign }),
      () => replacements('a', { vocabulary: foreign }),
      () => compileVocabulary('b\tc\n', { base: foreign }),
      () => convert('a', { vocabulary: { size: 1 } }),
    ]) {
      assert.throws(use, TypeError);
    }
    foreign.free();
    foreign.free();
    assert.throws(() => cjs.convert('a', { vocabulary: foreign }), TypeError);
    assert.throws(() => foreign.size, TypeError);
    const disposed = compileVocabulary('a\tb\n');
    disposed[Symbol.dispose]();
    assert.throws(() => disposed.entry(0), TypeError);
  });

  test('one 255 times as long as its key: the output grows as much', () => {
    const v = compileVocabulary(`a\t${'あ'.repeat(85)}\n`);
    assert.equal(convert('a'.repeat(1000), { vocabulary: v }), 'あ'.repeat(85000));
    assert.equal(convertBytes(utf8('aa\n'), { vocabulary: v }).length, 2 * 255 + 1);
  });

  test('a vocabulary nobody holds is freed when collected', async () => {
    v8.setFlagsFromString('--expose-gc');
    const gc = vm.runInNewContext('gc');
    // Some 2 MB of memory each, kept by nobody: 80 of them would need
    // 180 MB if none were freed.
    const text = Array.from({ length: 20_000 }, (_, i) => `鍵${i.toString(36)}\t${i}\n`).join('');
    const cjs = entries['namari.cjs'];
    const rss = () => process.memoryUsage().rss;
    cjs.compileVocabulary(text);
    gc();
    await new Promise((resolve) => setTimeout(resolve, 10));
    const before = rss();
    for (let i = 0; i < 80; i++) {
      cjs.compileVocabulary(text);
      gc();
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    assert.ok(rss() - before < 60e6, `${Math.round((rss() - before) / 1e6)} MB more`);
  });
});

// A plain account of the rules, on strings, to check the module against:
// at each character the longest key that starts there is replaced; failing
// that, where the rest of the line is the start of a key, the rest is
// copied; failing that, one character is.  Lines end at LF or CR LF.
function model(rows, text) {
  let output = '';
  const found = [];
  const input = text.toWellFormed();
  let lineStart = 0;
  for (const line of input.split(/(?<=\n)/)) {
    const end = line.endsWith('\r\n') ? 2 : line.endsWith('\n') ? 1 : 0;
    const body = line.slice(0, line.length - end);
    for (let p = 0; p < body.length; ) {
      let best = -1;
      rows.forEach((row, i) => {
        if (body.startsWith(row.key, p) && (best < 0 || row.key.length > rows[best].key.length)) {
          best = i;
        }
      });
      const rest = body.slice(p);
      if (best >= 0) {
        const { key, replacement } = rows[best];
        found.push({ start: lineStart + p, end: lineStart + p + key.length, outStart: output.length, outEnd: output.length + replacement.length, entry: best });
        output += replacement;
        p += key.length;
      } else if (rows.some((row) => row.key.length > rest.length && row.key.startsWith(rest))) {
        output += rest;
        p = body.length;
      } else {
        const width = body.codePointAt(p) > 0xffff ? 2 : 1;
        output += body.slice(p, p + width);
        p += width;
      }
    }
    output += line.slice(line.length - end);
    lineStart += line.length;
  }
  return { output, found };
}

// The replacements put on the input: each key, in the input, becomes its
// replacement, in the output, and what lies between is copied.
function checkApplied(input, output, found, rows, slice, same) {
  let end = 0;
  let outEnd = 0;
  for (const r of found) {
    assert.ok(r.start >= end && r.end > r.start && r.outStart >= outEnd && r.outEnd >= r.outStart, 'monotonic');
    same(slice(input, end, r.start), slice(output, outEnd, r.outStart));
    same(slice(input, r.start, r.end), rows[r.entry].key);
    same(slice(output, r.outStart, r.outEnd), rows[r.entry].replacement);
    ({ end, outEnd } = r);
  }
  same(slice(input, end), slice(output, outEnd));
}

describe('replacements', () => {
  test('a sentence, in units of UTF-16 and in bytes', () => {
    assert.deepEqual(replacements('😀私は学生です。'), [
      { start: 2, end: 4, outStart: 2, outEnd: 6, entry: 88 },
      { start: 6, end: 8, outStart: 8, outEnd: 10, entry: 33 },
    ]);
    assert.deepEqual(replacements(utf8('😀私は学生です。')), [
      { start: 4, end: 10, outStart: 4, outEnd: 16, entry: 88 },
      { start: 16, end: 22, outStart: 22, outEnd: 28, entry: 33 },
    ]);
    assert.deepEqual(vocabulary[88], { key: '私は', replacement: 'おいだば' });
    assert.deepEqual(replacements(''), []);
    assert.throws(() => replacements(42), TypeError);
  });

  // Random vocabularies of a few characters, so that keys overlap, share
  // their fronts and are cut off by line ends, on random text of the same
  // characters, line ends, lone surrogates and stray bytes.
  const alphabet = ['あ', 'い', 'う', 'ー', '😀', 'a', 'é'];
  function randomRows(next) {
    const rows = new Map();
    const word = (most) => Array.from({ length: next(most + 1) }, () => alphabet[next(alphabet.length)]).join('');
    for (let i = 1 + next(12); i > 0; i--) {
      const key = word(4) || alphabet[next(alphabet.length)];
      rows.set(key, next(6) === 0 ? '' : word(3) + 'X');
    }
    return [...rows].map(([key, replacement]) => `${key}\t${replacement}\n`).join('');
  }
  const others = ['\n', '\r\n', '\r', ' ', '\uD800', '\uDC00', 'ー', '学'];
  function randomText(next, keys) {
    let text = '';
    for (let i = 0; i < 300; i++) {
      const kind = next(3);
      const key = keys[next(keys.length)];
      text += kind === 0 ? others[next(others.length)] : kind === 1 ? key : key.slice(0, 1 + next(key.length));
    }
    return text;
  }
  const stray = [[0x80], [0xff], [0xe3, 0x81], [0xf0, 0x9f, 0x98], [0xed, 0xa0, 0x80]];

  for (const seed of [1, 2, 3, 4, 5, 6, 7, 8]) {
    test(`against the model on random vocabularies and texts, seed ${seed}`, () => {
      const next = random(seed);
      for (let round = 0; round < 25; round++) {
        const text = randomRows(next);
        const v = round % 5 === 0 ? compileVocabulary(text, { base: builtinVocabulary }) : compileVocabulary(text);
        const rows = Array.from({ length: v.size }, (_, i) => v.entry(i));
        const keys = rows.map((row) => row.key).filter((key) => round % 5 !== 0 || [...key].every((c) => alphabet.includes(c)));
        const input = randomText(next, keys.length > 0 ? keys : alphabet);
        const options = { vocabulary: v };

        // Strings: the model's output and replacements, offsets in units
        // that never split a surrogate pair.
        const expected = model(rows, input);
        const output = convert(input, options);
        const found = replacements(input, options);
        assert.equal(output, expected.output);
        assert.deepEqual(found, expected.found);
        const split = (s, at) => /[\uD800-\uDBFF]/.test(s[at - 1] ?? '') && /[\uDC00-\uDFFF]/.test(s[at] ?? '');
        for (const r of found) {
          assert.ok(![r.start, r.end].some((at) => split(input, at)) && ![r.outStart, r.outEnd].some((at) => split(output, at)));
        }
        const slice = (s, from, to) => s.slice(from, to);
        checkApplied(input.toWellFormed(), output, found, rows, slice, assert.equal);

        // Bytes with stray ones among them: the same as convertBytes, each
        // key whole characters, nothing else changed.
        const parts = input.toWellFormed().split(/(?<=[\n一-龯ー])/);
        const withStray = bytes(...parts.flatMap((part, i) => (i % 3 ? [part] : [part, stray[next(stray.length)]])));
        const outBytes = convertBytes(withStray, options);
        const decoded = new TextDecoder('utf-8', { fatal: true });
        const sliceBytes = (b, from, to) => b.subarray(from, to);
        const sameBytes = (a, b) => assert.deepEqual(typeof a === 'string' ? utf8(a) : a, typeof b === 'string' ? utf8(b) : b);
        const foundBytes = replacements(withStray, options);
        checkApplied(withStray, outBytes, foundBytes, rows, sliceBytes, sameBytes);
        for (const r of foundBytes) {
          decoded.decode(withStray.subarray(r.start, r.end));
        }
        // Valid UTF-8: the string's replacements, counted in bytes.
        const valid = utf8(input);
        const units = (s, at) => utf8(s.slice(0, at)).length;
        const wellFormed = input.toWellFormed();
        assert.deepEqual(
          replacements(valid, options),
          found.map((r) => ({
            start: units(wellFormed, r.start),
            end: units(wellFormed, r.end),
            outStart: units(output, r.outStart),
            outEnd: units(output, r.outEnd),
            entry: r.entry,
          })),
        );
        v.free();
      }
    });
  }
});

test("the vocabulary: its 89 rows, frozen", () => {
  for (const [entry, namari] of Object.entries(entries)) {
    assert.equal(namari.vocabulary.length, 89, entry);
    assert.deepEqual(namari.vocabulary[0], { key: 'あなた', replacement: 'おめさま' }, entry);
    assert.ok(Object.isFrozen(namari.vocabulary) && Object.isFrozen(namari.vocabulary[0]), entry);
  }
});

// The module's own reading of UTF-8 into UTF-16, in which convert takes its
// result, against a TextDecoder on random strings of valid characters,
// sequences cut short, overlong forms, surrogates and stray bytes.
test('UTF-8 read into UTF-16 as a TextDecoder reads it', async () => {
  const { instance } = await WebAssembly.instantiate(readFileSync(new URL('npm/namari.wasm', buildDir)), {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit() {} },
  });
  const wasm = instance.exports;
  wasm._initialize();
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const pieces = [
    [0x41], [0], [0xc3, 0xa9], [0xe3, 0x81, 0x82], [0xef, 0xbf, 0xbf], [0xf0, 0x9f, 0x98, 0x80],
    [0xf4, 0x8f, 0xbf, 0xbf], [0x80], [0xbf], [0xff], [0xc2], [0xe3, 0x81], [0xf0, 0x9f, 0x98],
    [0xc0, 0xae], [0xe0, 0x80, 0xaf], [0xf0, 0x80, 0x80, 0x80], [0xed, 0xa0, 0x80], [0xf4, 0x90, 0x80, 0x80],
  ];
  let state = 7;
  const next = (below) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * below);
  };
  for (let round = 0; round < 2000; round++) {
    const input = Uint8Array.from(Array.from({ length: next(12) }, () => pieces[next(pieces.length)]).flat());
    const at = wasm.malloc(input.length + 1) >>> 0;
    const out = wasm.malloc(2 * input.length + 2) >>> 0;
    new Uint8Array(wasm.memory.buffer, at, input.length).set(input);
    const units = wasm.namari_wasm_to_utf16(at, input.length, out) >>> 0;
    assert.ok(units <= input.length);
    const got = Buffer.from(wasm.memory.buffer, out, 2 * units).toString('utf16le');
    assert.equal(got, decoder.decode(input), `bytes ${[...input].map((b) => b.toString(16)).join(' ')}`);
    wasm.free(at);
    wasm.free(out);
  }
});

// The same bytes as the native program on random text built from the
// vocabulary's keys and their fronts, line ends, stray bytes and other
// characters.  NAMARI_PROGRAM names a native namari.
describe('against the native namari', { skip: !process.env.NAMARI_PROGRAM && 'NAMARI_PROGRAM is not set' }, () => {
  const [program, ...programArgs] = (process.env.NAMARI_PROGRAM ?? '').split(' ');
  const run = (input, args = []) => {
    const result = spawnSync(program, [...programArgs, ...args], { input, maxBuffer: 1 << 30 });
    assert.equal(result.status, 0, result.stderr.toString());
    return new Uint8Array(result.stdout);
  };

  const keys = vocabulary.map((row) => utf8(row.key));
  const others = ['\n', '\r\n', '\r', 'a', ' ', '。', '学', '😀', '\x1A', '\0'].map(utf8);
  const stray = [[0x80], [0xff], [0xe3, 0x81], [0xc0, 0xae], [0xed, 0xa0, 0x80]];
  function text(next, pieces) {
    const parts = [];
    for (let i = 0; i < pieces; i++) {
      const kind = next(4);
      if (kind === 0) {
        const key = keys[next(keys.length)];
        parts.push(key.subarray(0, next(key.length) + 1));
      } else if (kind === 1) {
        parts.push(stray[next(stray.length)]);
      } else {
        parts.push(kind === 2 ? others[next(others.length)] : keys[next(keys.length)]);
      }
    }
    return bytes(...parts.map((part) => [...part]));
  }

  for (const seed of [1, 2, 3, 4, 5]) {
    test(`random text, seed ${seed}`, () => {
      const input = text(random(seed), 20_000);
      assert.deepEqual(convertBytes(input), run(input));
    });
  }

  test('with a vocabulary file, as namari --vocabulary', () => {
    const next = random(11);
    const dir = mkdtempSync(join(tmpdir(), 'namari-vocabulary-'));
    try {
      const rows = new Map();
      for (let i = 0; i < 300; i++) {
        const key = keys[next(keys.length)];
        rows.set(new TextDecoder().decode(key.subarray(0, 3 * (1 + next(key.length / 3)))), `<${i}>`);
      }
      const file = [...rows].map(([key, replacement]) => `${key}\t${replacement}\n`).join('');
      writeFileSync(join(dir, 'mine.tsv'), file);
      const input = text(next, 20_000);
      const v = compileVocabulary(file);
      assert.deepEqual(convertBytes(input, { vocabulary: v }), run(input, ['--vocabulary', join(dir, 'mine.tsv')]));
      v.free();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a last line without a line end', () => {
    for (const end of ['でしょ', 'です。', 'です\r']) {
      const input = utf8(`あなた\n${end}`);
      assert.deepEqual(convertBytes(input), run(input));
    }
  });
});
