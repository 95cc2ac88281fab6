// The page's own modules in Node: the state a link carries, and the files
// it reads, a Shift_JIS file compared with the native namari-sjis.  They
// are taken from the build's web/ folder, as the page serves them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { buildDir } from './build-dir.mjs';

const web = new URL('web/', buildDir);
const namari = await import(new URL('namari.mjs', web));
const { LIMIT, decodeState, encodeState } = await import(new URL('share.mjs', web));
const { readTextFile } = await import(new URL('text-file.mjs', web));

const bytes = (...values) => new Uint8Array(values.flatMap((value) => [...value]));
const utf8 = (text) => new TextEncoder().encode(text);

// A small generator of its own, so that a failure can be run again.
function random(seed) {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * below);
  };
}

describe('the state in the address', () => {
  test('text and words come back as they went', async () => {
    for (const state of [
      { text: '' },
      { text: '私は学生です。\r\n😀\0\n' },
      { text: 'あなた', words: '学生\tがくせい\n' },
    ]) {
      const { fragment, textDropped } = await encodeState(state);
      assert.equal(textDropped, false);
      assert.match(fragment, /^s=[\w-]+$/);
      assert.deepEqual(await decodeState(`#${fragment}`), { words: undefined, ...state });
    }
  });

  test('a text too long for the limit is left out, the words kept', async () => {
    const next = random(3);
    const text = Array.from({ length: 20000 }, () => String.fromCharCode(0x4e00 + next(8000))).join('');
    const { fragment, textDropped } = await encodeState({ text, words: 'です\tだべ\n' });
    assert.equal(textDropped, true);
    assert.ok(fragment.length <= LIMIT);
    assert.deepEqual(await decodeState(fragment), { text: undefined, words: 'です\tだべ\n' });
    // Repetitive text compresses: a long one still fits.
    const long = await encodeState({ text: '私は学生です。\n'.repeat(5000) });
    assert.equal(long.textDropped, false);
  });

  const link = (packed) => `#s=${packed.toString('base64url')}`;

  test('a fragment that is not a state, or a broken one', async () => {
    assert.equal(await decodeState(''), null);
    assert.equal(await decodeState('#section-2'), null);
    const broken = ['#s=', '#s=!!!', '#s=AAAA', link(deflateRawSync('not JSON')), link(deflateRawSync('"text"'))];
    for (const fragment of broken) {
      await assert.rejects(decodeState(fragment), fragment);
    }
  });

  test('a link that inflates without end is refused, not read into memory', async () => {
    await assert.rejects(decodeState(link(deflateRawSync(Buffer.alloc(20 << 20, 'a'), { level: 1 }))), RangeError);
  });
});

describe('a file read by the page', () => {
  test('UTF-8 is converted as its bytes stand', () => {
    const read = readTextFile(utf8('\uFEFFあなた\r\nでしょう。'), namari);
    assert.equal(read.encoding, 'utf-8');
    assert.equal(read.text, 'あなた\r\nでしょう。');
    assert.deepEqual(read.converted, utf8('\uFEFFおめさま\r\nだすべ。'));
  });

  test('bytes neither UTF-8 nor Shift_JIS are read as UTF-8 and copied as they are', () => {
    // A lead byte before the line end: no Shift_JIS character.
    const read = readTextFile(bytes([0x82, 0x0a], utf8('です')), namari);
    assert.equal(read.encoding, 'unknown');
    assert.equal(read.text, '\uFFFD\nです');
    assert.deepEqual(read.converted, bytes([0x82, 0x0a], utf8('だす')));
  });

  test('a file whose bytes before a SUB are Shift_JIS, but not the rest, is no Shift_JIS text', () => {
    // The first 33 bytes of a PNG, whose eighth is a SUB.
    const png = bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52],
      [0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89]);
    assert.equal(readTextFile(png, namari).encoding, 'unknown');
    // SUBs that pad a text to its end are text.
    const padded = readTextFile(bytes([0x82, 0xc5, 0x82, 0xb7, 0x1a, 0x1a, 0x1a]), namari);
    assert.equal(padded.encoding, 'shift_jis');
    assert.equal(padded.text, 'です');
  });

  const sjisProgram = process.env.NAMARI_PROGRAM && join(dirname(process.env.NAMARI_PROGRAM.split(' ')[0]), 'namari-sjis');
  const skip = !(sjisProgram && existsSync(sjisProgram)) && 'NAMARI_PROGRAM names no namari beside a namari-sjis';
  // namari-sjis's output, in UTF-8, on random Shift_JIS text made of the
  // vocabulary's keys and their fronts, line ends, CRs, NULs, half-width
  // kana and other characters.
  test('Shift_JIS gives what namari-sjis gives, in UTF-8', { skip }, () => {
    const sjis = new TextDecoder('shift_jis');
    // Each character's Shift_JIS bytes, from the decoder itself.
    const encoding = new Map();
    for (let kana = 0xa1; kana <= 0xdf; kana++) {
      encoding.set(sjis.decode(bytes([kana])), [kana]);
    }
    for (let lead = 0x81; lead <= 0xef; lead++) {
      for (let trail = 0x40; trail <= 0xfc; trail++) {
        const character = sjis.decode(bytes([lead, trail]));
        if (character.length === 1 && character !== '\uFFFD' && !encoding.has(character)) {
          encoding.set(character, [lead, trail]);
        }
      }
    }
    const encode = (text) => bytes([...text].map((c) => encoding.get(c) ?? [c.charCodeAt(0)]));
    const keys = namari.vocabulary.map((row) => row.key);
    const others = ['\n', '\r\n', '\r', 'a', ' ', '\0', '。', '学', 'ー', '\uFF76'];
    for (const seed of [1, 2, 3]) {
      const next = random(seed);
      let text = '';
      for (let i = 0; i < 5000; i++) {
        const key = keys[next(keys.length)];
        text += next(3) === 0 ? others[next(others.length)] : key.slice(0, next(key.length) + 1);
      }
      for (const input of [encode(text), encode(`${text}\x1A${text}`)]) {
        const run = spawnSync(sjisProgram, { input, maxBuffer: 1 << 28 });
        assert.equal(run.status, 0, run.stderr.toString());
        const read = readTextFile(input, namari);
        assert.equal(read.encoding, 'shift_jis', `seed ${seed}`);
        assert.deepEqual(read.converted, utf8(sjis.decode(run.stdout)), `seed ${seed}`);
      }
    }
  });
});
