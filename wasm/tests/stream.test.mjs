// namari/stream: the converting Transform stream, fed in pieces of every
// size, against convertBytes on the whole text and against the native
// program; and its memory on a text larger than it may hold.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { Readable } from 'node:stream';
import { describe, test } from 'node:test';
import { buffer } from 'node:stream/consumers';

import { buildDir } from './build-dir.mjs';

const streamModule = new URL('npm/stream.mjs', buildDir);
const { createConverter } = await import(streamModule);
const { convertBytes, compileVocabulary, vocabulary } = await import(new URL('npm/namari.node.mjs', buildDir));

const utf8 = (text) => Buffer.from(text, 'utf8');

// A small generator of its own, so that a failure can be run again.
function random(seed) {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * below);
  };
}

// `text` cut into pieces of the sizes `sizes` gives, in turn.
function* cut(text, sizes) {
  for (let at = 0; at < text.length; ) {
    const size = Math.max(1, sizes());
    yield text.subarray(at, at + size);
    at += size;
  }
}

const streamed = (pieces) => buffer(Readable.from(pieces, { objectMode: false }).pipe(createConverter()));

describe('the stream gives what convertBytes gives on the whole text', () => {
  const long = (unit, bytes) => unit.repeat(Math.ceil(bytes / utf8(unit).length));
  const cases = [
    ['a sentence', '私は学生です。\n'],
    ['line ends kept, CR LF too', 'です。\r\nです。\nです。\r\n\r\n\n'],
    ['a last line without an LF, a word cut off by its end', 'あなた\nみっともないでしょ'],
    ['a CR alone is a character', 'です\r。\rです'],
    ['nothing', ''],
    // Lines longer than the stream holds: the front is converted before the
    // end comes, and where it stops must not change a word.
    ['a long line of a two-character word, odd', long('い', 300_001 * 3)],
    ['a long line of a two-character word, even, then more', `${long('い', 300_000 * 3)}\nいい`],
    ['a long line of words of every length', `${long('ありません。しかしでしょう。省略しないで', 500_000)}\r\n`],
    ['a long line that ends in a cut word', long('でしょう。', 200_000) + 'でしょ'],
    ['a long line of ASCII with a CR LF', `${long('a', 1 << 20)}\r\nです`],
  ];
  for (const [name, text] of cases) {
    test(name, async () => {
      const input = utf8(text);
      const expected = Buffer.from(convertBytes(input));
      for (const size of [1, 3, 4096, 65536, 1 << 20]) {
        if (size < 4096 && input.length > 100_000) {
          continue;
        }
        const output = await streamed(cut(input, () => size));
        assert.ok(output.equals(expected), `in pieces of ${size} bytes`);
      }
    });
  }

  test('a CR LF and a character cut between pieces', async () => {
    const input = utf8('です\r\nあなた\r\n');
    for (let at = 0; at <= input.length; at++) {
      const output = await streamed([input.subarray(0, at), input.subarray(at)]);
      assert.equal(output.toString(), 'だす\r\nおめさま\r\n', `cut at ${at}`);
    }
  });

  test('a string written is taken as UTF-8', async () => {
    const converter = createConverter();
    converter.end('私は学生です。');
    assert.equal((await buffer(converter)).toString(), 'おいだば学生だす。');
  });
});

// NAMARI_PROGRAM names a native namari.  NAMARI_BENCH_TEXT_UTF8 names the
// benchmarks' UTF-8 text (bench/make-text).
describe('with a vocabulary of your own', () => {
  // Keys that are prefixes of one another and a replacement longer than its
  // key, on lines longer than the stream holds: the front converted before
  // a line ends must not cut a key either.
  const mine = compileVocabulary('ああ\tあ\nあああ\tい\nい\tいいいい\n');
  const long = 'あ'.repeat(400_000) + 'い\n' + 'ああい'.repeat(70_000);

  test('the stream gives what convertBytes gives with it', async () => {
    const input = utf8(long);
    const expected = Buffer.from(convertBytes(input, { vocabulary: mine }));
    assert.notDeepEqual(expected, Buffer.from(convertBytes(input)));
    for (const size of [4096, 65536, 1 << 20]) {
      const output = await buffer(Readable.from(cut(input, () => size)).pipe(createConverter({ vocabulary: mine })));
      assert.ok(output.equals(expected), `in pieces of ${size} bytes`);
    }
  });

  test('a value that is not a vocabulary is refused at once', () => {
    assert.throws(() => createConverter({ vocabulary: { size: 1 } }), TypeError);
  });
});

describe('against the native namari', { skip: !process.env.NAMARI_PROGRAM && 'NAMARI_PROGRAM is not set' }, () => {
  const [program, ...programArgs] = (process.env.NAMARI_PROGRAM ?? '').split(' ');
  const run = (input) => {
    const result = spawnSync(program, programArgs, { input, maxBuffer: 1 << 30 });
    assert.equal(result.status, 0, result.stderr.toString());
    return result.stdout;
  };

  const keys = vocabulary.map((row) => utf8(row.key));
  const others = ['\r\n', '\r', 'a', ' ', '。', '学', '😀', '\x1A', '\0'].map(utf8);
  const stray = [[0x80], [0xff], [0xe3, 0x81], [0xc0, 0xae], [0xed, 0xa0, 0x80]].map((b) => Buffer.from(b));
  // Random text from the vocabulary's keys and their fronts, line ends,
  // stray bytes and other characters; an LF about every `line` pieces.
  function text(next, pieces, line) {
    const parts = [];
    for (let i = 0; i < pieces; i++) {
      const kind = next(5);
      if (next(line) === 0) {
        parts.push(utf8('\n'));
      } else if (kind === 0) {
        const key = keys[next(keys.length)];
        parts.push(key.subarray(0, next(key.length) + 1));
      } else if (kind === 1) {
        parts.push(stray[next(stray.length)]);
      } else {
        parts.push(kind === 2 ? others[next(others.length)] : keys[next(keys.length)]);
      }
    }
    return Buffer.concat(parts);
  }

  const cases = [
    ['short lines', 1, 200_000, 40],
    ['lines of about 100 KB', 2, 200_000, 20_000],
    ['one line of 1 MB', 3, 200_000, Infinity],
  ];
  for (const [name, seed, pieces, line] of cases) {
    test(`random text, ${name}, in random pieces`, async () => {
      const next = random(seed);
      const input = text(next, pieces, line);
      const output = await streamed(cut(input, () => next(next(2) ? 100 : 200_000)));
      assert.ok(output.equals(run(input)));
    });
  }

  const bench = process.env.NAMARI_BENCH_TEXT_UTF8;
  test('the bench text, in random pieces', { skip: !bench && 'NAMARI_BENCH_TEXT_UTF8 is not set' }, async () => {
    const input = readFileSync(bench);
    const next = random(4);
    const output = await streamed(cut(input, () => next(300_000)));
    assert.ok(output.equals(run(input)));
  });
});

// A child process streams 96 MB, two thirds of it one line, and reports how
// far its memory grew.  Garbage that waits for a collection makes some 40
// MiB whatever the size; a stream that held the line would need more than
// the line's 64 MiB besides.
test('converts a large text in bounded memory', () => {
  const child = `
    import { createHash } from 'node:crypto';
    import { Readable, Writable } from 'node:stream';
    import { pipeline } from 'node:stream/promises';
    const { createConverter } = await import(${JSON.stringify(streamModule.href)});
    const lines = Buffer.from('私は学生です。\\r\\n'.repeat(4000));
    const converted = Buffer.from('おいだば学生だす。\\r\\n'.repeat(4000));
    const long = Buffer.from('い'.repeat(1 << 14));
    const half = Buffer.from('い'.repeat(1 << 13));
    // 16 MB of lines, a line of 64 MiB of い (two of which make one), 16 MB of lines.
    const count = Math.round(16e6 / lines.length);
    const input = function* () {
      for (let i = 0; i < count; i++) yield lines;
      for (let i = 0; i < (64 << 20) / long.length; i++) yield long;
      yield Buffer.from('\\n');
      for (let i = 0; i < count; i++) yield lines;
    };
    const expected = function* () {
      for (let i = 0; i < count; i++) yield converted;
      for (let i = 0; i < (64 << 20) / long.length; i++) yield half;
      yield Buffer.from('\\n');
      for (let i = 0; i < count; i++) yield converted;
    };
    const want = createHash('sha256');
    for (const piece of expected()) want.update(piece);
    const got = createHash('sha256');
    let bytes = 0;
    globalThis.gc();
    const before = process.memoryUsage().rss;
    await pipeline(Readable.from(input()), createConverter(), new Writable({
      write(chunk, encoding, done) { got.update(chunk); bytes += chunk.length; done(); },
    }));
    const grown = process.resourceUsage().maxRSS * 1024 - before;
    console.log(JSON.stringify({ same: got.digest('hex') === want.digest('hex'), bytes, grown }));
  `;
  const result = spawnSync(process.execPath, ['--expose-gc', '--input-type=module', '-e', child], {
    encoding: 'utf8',
  });
  assert.equal(result.status, 0, result.stderr);
  const { same, bytes, grown } = JSON.parse(result.stdout);
  assert.ok(same, `the output of ${bytes} bytes is not the conversion`);
  assert.ok(grown < 64 << 20, `memory grew by ${grown} bytes`);
  console.log(`streaming 96 MB grew memory by ${(grown / 2 ** 20).toFixed(1)} MiB`);
});
