// The WebAssembly module through its loaders, as the npm package has them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

import { buildDir } from './build-dir.mjs';

// Both loaders of the one converter: the ES module of browsers, which
// instantiates the module asynchronously, and Node's CommonJS one, which
// does it at once.
const entries = {
  'namari.mjs': await import(new URL('npm/namari.mjs', buildDir)),
  'namari.cjs': createRequire(import.meta.url)(fileURLToPath(new URL('npm/namari.cjs', buildDir))),
};
const { convert, convertBytes, vocabulary } = entries['namari.mjs'];

const utf8 = (text) => new TextEncoder().encode(text);
const bytes = (...parts) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === 'string' ? [...utf8(part)] : part)));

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

test("the vocabulary: its 89 rows, frozen", () => {
  for (const [entry, namari] of Object.entries(entries)) {
    assert.equal(namari.vocabulary.length, 89, entry);
    assert.deepEqual(namari.vocabulary[0], { key: 'あなた', replacement: 'おめさま' }, entry);
    assert.ok(Object.isFrozen(namari.vocabulary) && Object.isFrozen(namari.vocabulary[0]), entry);
  }
});

// The same bytes as the native program on random text built from the
// vocabulary's keys and their fronts, line ends, stray bytes and other
// characters.  NAMARI_PROGRAM names a native namari.
describe('against the native namari', { skip: !process.env.NAMARI_PROGRAM && 'NAMARI_PROGRAM is not set' }, () => {
  const [program, ...programArgs] = (process.env.NAMARI_PROGRAM ?? '').split(' ');
  const run = (input) => {
    const result = spawnSync(program, programArgs, { input, maxBuffer: 1 << 30 });
    assert.equal(result.status, 0, result.stderr.toString());
    return new Uint8Array(result.stdout);
  };

  // A small generator of its own, so that a failure can be run again.
  function random(seed) {
    let state = seed;
    return (below) => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return Math.floor((state / 2147483648) * below);
    };
  }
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

  test('a last line without a line end', () => {
    for (const end of ['でしょ', 'です。', 'です\r']) {
      const input = utf8(`あなた\n${end}`);
      assert.deepEqual(convertBytes(input), run(input));
    }
  });
});
