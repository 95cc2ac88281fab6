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

// With `collect`, each round starts after a full garbage collection (run
// with --expose-gc), so that the memory of the last round's result is free
// for this one, as it is in a program that converts now and then.  Back to
// back, each result string lands in memory the system has to hand over
// afresh, which costs 20 ms for 6 MB on a virtual machine with slow page
// faults, and little elsewhere.
function time(f, input, collect = false) {
  const ms = [];
  let result;
  for (let round = 0; round < Number(rounds); round++) {
    if (collect) {
      result = undefined;
      globalThis.gc();
    }
    const start = performance.now();
    result = f(input);
    ms.push(performance.now() - start);
  }
  const first = ms[0];
  ms.sort((a, b) => a - b);
  return { result, first, median: ms[Math.floor(ms.length / 2)] };
}

const strings = time(convert, text);
const collected = time(convert, text, true);
const arrays = time(convertBytes, bytes);
const native = readFileSync(nativeOut);
assert.ok(native.equals(arrays.result), 'convertBytes differs from the native library');
assert.equal(strings.result, native.toString('utf8'), 'convert differs from the native library');

const mbs = (ms) => (bytes.length / ms / 1000).toFixed(0);
const line = (name, ms, note = '') =>
  console.log(`${name.padEnd(34)} ${ms.toFixed(2).padStart(8)} ms ${mbs(ms).padStart(5)} MB/s  ${note}`);
console.log(`text: ${textFile}, ${bytes.length} bytes; median of ${rounds} rounds, one call each`);
line('native namari_filter_utf8', Number(nativeMs));
line('Node convert(string), back to back', strings.median, `${(nativeMs / strings.median).toFixed(2)} of native`);
line('Node convert(string), first call', strings.first);
line('Node convert(string), after a GC', collected.median, `${(nativeMs / collected.median).toFixed(2)} of native`);
line('Node convertBytes(Uint8Array)', arrays.median, `${(nativeMs / arrays.median).toFixed(2)} of native`);
