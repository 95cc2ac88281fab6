// The converter over an instance of namari.wasm, written once for both of
// the package's entries: the build puts this text into namari.mjs, which
// instantiates the module asynchronously as browsers must, and into
// converter.cjs, which instantiates it at once in Node.

// What the module imports: a note that memory grew, which needs nothing
// since every call takes fresh views of memory after allocating.  Built
// otherwise, with C++ exceptions say, it would also import the exit that
// abort() takes, on a broken precondition: that is a fault, never a result.
const imports = {
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(status) {
      throw new Error(`namari: the converter stopped with status ${status}`);
    },
  },
};

// The name of a typed array's kind ('Uint8Array'), read from the array
// itself, or undefined for anything else.  It holds for an array made in
// another realm (a frame, a vm context, a test runner's sandbox), where
// `instanceof` fails, and no property of the object can change it.
const typedArrayName = Object.getOwnPropertyDescriptor(
  Object.getPrototypeOf(Uint8Array.prototype),
  Symbol.toStringTag,
).get;
const isUint8Array = (value) =>
  ArrayBuffer.isView(value) && typedArrayName.call(value) === 'Uint8Array';

// The functions over `wasm`, the exports of an instance of the module.
function converter(wasm) {
  wasm._initialize();

  const encoder = new TextEncoder();
  // A byte order mark at the start is text like any other: keep it.
  const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });
  const utf16 = new TextDecoder('utf-16le', { ignoreBOM: true });

  // Pointers and sizes come back from the module as signed 32-bit numbers.
  const unsigned = (n) => n >>> 0;

  function allocate(size) {
    // The module addresses 4 GiB; a larger size would wrap around.
    const at = size <= 0xffffffff ? unsigned(wasm.malloc(Math.max(size, 1))) : 0;
    if (at === 0) {
      throw new RangeError(`namari: no memory for ${size} bytes`);
    }
    return at;
  }

  function withMemory(size, use) {
    const at = allocate(size);
    try {
      return use(at);
    } finally {
      wasm.free(at);
    }
  }

  // A view of the module's memory, taken after the last allocation: memory
  // that grows leaves older views empty.
  const bytesAt = (at, size) => new Uint8Array(wasm.memory.buffer, at, size);

  // size_t values in memory, as a 32-bit module has them.
  const wordsAt = (at, count) => new Uint32Array(wasm.memory.buffer, at, count);
  // Room for the results a call stores through pointers, kept for every call.
  const scratch = allocate(16);

  // Vocabularies: each object made here stands for one in the module's
  // memory, found through this map, so that an object of another instance
  // of the module, or one freed, is refused rather than misread.
  const places = new WeakMap();
  const UTF8 = 1;
  const builtinPlace = unsigned(wasm.namari_vocabulary_builtin(UTF8));
  // A vocabulary nobody can reach any more is freed: a program that makes
  // many need not free each one itself.
  const unreachable =
    typeof FinalizationRegistry === 'function'
      ? new FinalizationRegistry((at) => wasm.namari_vocabulary_free(at))
      : undefined;

  function placeOf(vocabulary) {
    const at = places.get(vocabulary);
    if (at === undefined) {
      throw new TypeError('namari: not a vocabulary of compileVocabulary, or one that is freed');
    }
    return at;
  }

  // The place of the vocabulary that options ask for; `otherwise` without one.
  function chosen(options, otherwise) {
    const vocabulary = options?.vocabulary;
    return vocabulary === undefined || vocabulary === null ? otherwise : placeOf(vocabulary);
  }

  function entryAt(at, index) {
    // The module takes a 32-bit index, which a larger one would wrap into.
    if (!Number.isInteger(index) || index < 0 || index > 0xffffffff) {
      return undefined;
    }
    if (wasm.namari_vocabulary_entry(at, index, scratch, scratch + 4, scratch + 8, scratch + 12) !== 0) {
      return undefined;
    }
    const [key, keySize, replacement, replacementSize] = wordsAt(scratch, 4);
    return {
      key: utf8.decode(bytesAt(key, keySize)),
      replacement: utf8.decode(bytesAt(replacement, replacementSize)),
    };
  }

  function vocabularyObject(at, own) {
    const vocabulary = {
      /** The number of entries. */
      get size() {
        return unsigned(wasm.namari_vocabulary_size(placeOf(vocabulary)));
      },
      /** Entry `index`, in the order of the keys' bytes: {key, replacement}. */
      entry(index) {
        return entryAt(placeOf(vocabulary), index);
      },
      /** Frees the vocabulary's memory now; using it afterwards throws. */
      free() {
        if (own && places.delete(vocabulary)) {
          unreachable?.unregister(vocabulary);
          wasm.namari_vocabulary_free(at);
        }
      },
    };
    if (typeof Symbol.dispose === 'symbol') {
      vocabulary[Symbol.dispose] = vocabulary.free;
    }
    places.set(vocabulary, at);
    if (own) {
      unreachable?.register(vocabulary, at, vocabulary);
    }
    return Object.freeze(vocabulary);
  }

  /** The built-in vocabulary as an object; freeing it does nothing. */
  const builtinVocabulary = vocabularyObject(builtinPlace, false);

  const ERROR_SIZE = 268; // struct namari_vocabulary_error
  const MAX_ERRORS = 20;

  /**
   * A vocabulary from the text of a vocabulary file (a string, or UTF-8
   * bytes), over the entries of `base` or over none.  A text that breaks
   * a rule throws an Error naming each error's line and reason.
   */
  function compileVocabulary(text, { base, name = 'vocabulary' } = {}) {
    let bytes = text;
    if (typeof text === 'string') {
      bytes = encoder.encode(text);
    } else if (!isUint8Array(text)) {
      throw new TypeError('namari: compileVocabulary takes a string or a Uint8Array');
    }
    const basePlace = base === undefined || base === null ? 0 : placeOf(base);
    // A struct namari_source, the count, the errors, a name and the text.
    const errorsAt = 16;
    const nameAt = errorsAt + MAX_ERRORS * ERROR_SIZE;
    const [made, problems] = withMemory(nameAt + 1 + bytes.length, (source) => {
      bytesAt(source + nameAt, 1)[0] = 0;
      bytesAt(source + nameAt + 1, bytes.length).set(bytes);
      wordsAt(source, 3).set([source + nameAt, source + nameAt + 1, bytes.length]);
      const made = unsigned(wasm.namari_vocabulary_new(UTF8, basePlace, source, 1, source + errorsAt, source + 12));
      const count = Math.min(wordsAt(source + 12, 1)[0], MAX_ERRORS);
      const problems = [];
      for (let i = 0; made === 0 && i < count; i++) {
        const at = source + errorsAt + i * ERROR_SIZE;
        const [, line, column] = wordsAt(at, 3);
        const reason = bytesAt(at + 12, 256);
        problems.push({ line, column, reason: utf8.decode(reason.subarray(0, reason.indexOf(0))) });
      }
      return [made, problems];
    });
    if (made === 0) {
      const place = (problem) => (problem.line > 0 ? `${name}:${problem.line}` : name);
      const error = new Error(problems.map((problem) => `namari: ${place(problem)}: ${problem.reason}`).join('\n'));
      // The first error's place on the error itself, and every error's.
      throw Object.assign(error, { line: problems[0].line, column: problems[0].column, errors: problems });
    }
    return vocabularyObject(made, true);
  }

  // The most bytes `size` bytes of input become with the vocabulary at
  // `place` (0: the built-in one); a RangeError when that is past memory.
  function boundOf(place, size) {
    let bound = unsigned(wasm.namari_wasm_filter_bound(size));
    if (place !== 0 && place !== builtinPlace) {
      bound = wasm.namari_vocabulary_bound(place, size, scratch) === 0 ? wordsAt(scratch, 1)[0] : 0;
    }
    if (bound < size) {
      throw new RangeError(`namari: a text of ${size} bytes is too large`);
    }
    return bound;
  }

  // Converts the `size` bytes at `input` with the vocabulary at `place`
  // (the built-in one's compiled converter for 0); returns the place and
  // size of the converted bytes, which the caller frees, and, when asked
  // for, the place and number of the replacements, which the caller frees.
  function filter(input, size, place = 0, listed = false) {
    const builtin = place === 0 || (place === builtinPlace && !listed);
    const output = allocate(boundOf(place, size));
    try {
      if (builtin) {
        return [output, unsigned(wasm.namari_filter_utf8(input, size, output))];
      }
      wordsAt(scratch, 3).set([0, listed ? 1 : 0, 0]);
      if (wasm.namari_wasm_filter(place, input, size, output, scratch) !== 0) {
        throw new RangeError('namari: no memory for the replacements');
      }
      const [written, list, count] = wordsAt(scratch, 3);
      return [output, written, list, count];
    } catch (error) {
      wasm.free(output);
      throw error;
    }
  }

  /**
   * Converts a whole UTF-8 text, as namari does: lines end at LF or
   * CR LF and keep their line ends; bytes that are not valid UTF-8 are copied.
   */
  function convertBytes(bytes, options) {
    if (!isUint8Array(bytes)) {
      throw new TypeError('namari: convertBytes takes a Uint8Array');
    }
    const place = chosen(options, 0);
    const [output, size] = withMemory(bytes.length, (input) => {
      bytesAt(input, bytes.length).set(bytes);
      return filter(input, bytes.length, place);
    });
    try {
      return bytesAt(output, size).slice();
    } finally {
      wasm.free(output);
    }
  }

  // A string from UTF-16 in memory.  Node's Buffer copies the units as they
  // are; its TextDecoder, for UTF-16, converts them one by one.
  const fromUtf16 =
    globalThis.process?.versions?.node && globalThis.Buffer
      ? (bytes) => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('utf16le')
      : (bytes) => utf16.decode(bytes);

  // The string of the `size` bytes of UTF-8 at `at`, made from UTF-16, which
  // has no more units than UTF-8 has bytes.
  function decode(at, size) {
    return withMemory(2 * size, (text) => {
      const units = unsigned(wasm.namari_wasm_to_utf16(at, size, text));
      return fromUtf16(bytesAt(text, 2 * units));
    });
  }

  /** Converts a whole text, line ends kept as they are. */
  function convert(text, options) {
    if (typeof text !== 'string') {
      throw new TypeError('namari: convert takes a string');
    }
    const place = chosen(options, 0);
    // A UTF-16 unit takes at most 3 bytes in UTF-8.  The input is freed
    // before the result is decoded, to need less memory at once.
    const capacity = 3 * text.length;
    const [output, size] = withMemory(capacity, (input) => {
      const { written } = encoder.encodeInto(text, bytesAt(input, capacity));
      return filter(input, written, place);
    });
    try {
      return decode(output, size);
    } finally {
      wasm.free(output);
    }
  }

  // Counts the UTF-16 units that valid UTF-8 bytes make, from the start to
  // each offset asked for, the offsets never going back.
  function unitCounter(bytes) {
    let at = 0;
    let units = 0;
    return (offset) => {
      for (; at < offset; at++) {
        const byte = bytes[at];
        // A lead byte or ASCII: one unit, two above U+FFFF.
        units += (byte & 0xc0) === 0x80 ? 0 : byte >= 0xf0 ? 2 : 1;
      }
      return units;
    };
  }

  /**
   * Each replacement that convert (for a string) or convertBytes (for
   * bytes) makes in the text, in order: {start, end} in the input,
   * {outStart, outEnd} in the output, and the entry's index.  Offsets count
   * UTF-16 units for a string, bytes for bytes.
   */
  function replacements(text, options) {
    const place = chosen(options, builtinPlace);
    const isText = typeof text === 'string';
    if (!isText && !isUint8Array(text)) {
      throw new TypeError('namari: replacements takes a string or a Uint8Array');
    }
    const capacity = isText ? 3 * text.length : text.length;
    return withMemory(capacity, (input) => {
      let size = text.length;
      if (isText) {
        size = encoder.encodeInto(text, bytesAt(input, capacity)).written;
      } else {
        bytesAt(input, size).set(text);
      }
      const [output, written, list, count] = filter(input, size, place, true);
      try {
        const found = wordsAt(list, 5 * count);
        const inputAt = isText ? unitCounter(bytesAt(input, size)) : (offset) => offset;
        const outputAt = isText ? unitCounter(bytesAt(output, written)) : (offset) => offset;
        // Pushed: an array made at its full length would be a slow,
        // sparse one for a long text.
        const all = [];
        for (let at = 0; at < 5 * count; at += 5) {
          all.push({
            start: inputAt(found[at]),
            end: inputAt(found[at] + found[at + 1]),
            outStart: outputAt(found[at + 2]),
            outEnd: outputAt(found[at + 2] + found[at + 3]),
            entry: found[at + 4],
          });
        }
        return all;
      } finally {
        wasm.free(list);
        wasm.free(output);
      }
    });
  }

  // The front of a line whose end has not come yet, `bytes`, converted as
  // far as nothing that follows can change it: the count of bytes converted
  // and what they became.  The rest is to be converted again with what
  // follows it.  For the stream, which so never holds a whole line.
  function convertSettled(bytes, options) {
    const place = chosen(options, builtinPlace);
    // Room for the count, the input and the output.
    const size = bytes.length;
    return withMemory(8 + size + boundOf(place, size), (count) => {
      const input = count + 8;
      const output = input + size;
      bytesAt(input, size).set(bytes);
      const written = unsigned(wasm.namari_convert_front(place, input, size, output, count));
      const consumed = new DataView(wasm.memory.buffer).getUint32(count, true);
      return { consumed, converted: bytesAt(output, written).slice() };
    });
  }

  /** The built-in vocabulary's rows: each word looked for and what it becomes. */
  const vocabulary = Object.freeze(
    Array.from({ length: builtinVocabulary.size }, (_, index) => Object.freeze(builtinVocabulary.entry(index))),
  );

  return {
    convert,
    convertBytes,
    replacements,
    compileVocabulary,
    builtinVocabulary,
    vocabulary,
    convertSettled,
  };
}
