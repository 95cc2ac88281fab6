// The WebAssembly module in Node on a whole text, one call each round, timed
// as bench/whole_text times the native library: the median wall time.  It
// checks that both give the same bytes and prints both speeds.
// Usage: node bench/wasm.mjs NAMARI_MJS TEXT ROUNDS NATIVE_OUT NATIVE_MS
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [loader, textFile, rounds, nativeOut, nativeMs] = process.argv.slice(2);
const { convert, convertBytes } = await import(pathToFileURL(resolve(loader)));
const bytes = readFileSync(textFile);
const text = bytes.toString('utf8');

function time(f, input) {
  const ms = [];
  let result;
  for (let round = 0; round < Number(rounds); round++) {
    const start = performance.now();
    result = f(input);
    ms.push(performance.now() - start);
  }
  const first = ms[0];
  ms.sort((a, b) => a - b);
  return { result, first, median: ms[Math.floor(ms.length / 2)] };
}

const strings = time(convert, text);
const arrays = time(convertBytes, bytes);
const native = readFileSync(nativeOut);
assert.ok(native.equals(arrays.result), 'convertBytes differs from the native library');
assert.equal(strings.result, native.toString('utf8'), 'convert differs from the native library');

const mbs = (ms) => (bytes.length / ms / 1000).toFixed(0);
const line = (name, ms, note = '') =>
  console.log(`${name.padEnd(34)} ${ms.toFixed(2).padStart(8)} ms ${mbs(ms).padStart(5)} MB/s  ${note}`);
console.log(`text: ${textFile}, ${bytes.length} bytes; median of ${rounds} rounds, one call each`);
line('native namari_filter_utf8', Number(nativeMs));
line('Node convert(string)', strings.median, `${(nativeMs / strings.median).toFixed(2)} of native`);
line('Node convert(string), first call', strings.first);
line('Node convertBytes(Uint8Array)', arrays.median, `${(nativeMs / arrays.median).toFixed(2)} of native`);
