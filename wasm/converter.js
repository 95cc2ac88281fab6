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

  // Converts the `size` bytes at `input`; returns the place and size of the
  // converted bytes, which the caller frees.
  function filter(input, size) {
    const bound = unsigned(wasm.namari_wasm_filter_bound(size));
    if (bound < size) {
      throw new RangeError(`namari: a text of ${size} bytes is too large`);
    }
    const output = allocate(bound);
    try {
      return [output, unsigned(wasm.namari_filter_utf8(input, size, output))];
    } catch (error) {
      wasm.free(output);
      throw error;
    }
  }

  /**
   * Converts a whole UTF-8 text, as namari does: lines end at LF or
   * CR LF and keep their line ends; bytes that are not valid UTF-8 are copied.
   */
  function convertBytes(bytes) {
    if (!isUint8Array(bytes)) {
      throw new TypeError('namari: convertBytes takes a Uint8Array');
    }
    const [output, size] = withMemory(bytes.length, (input) => {
      bytesAt(input, bytes.length).set(bytes);
      return filter(input, bytes.length);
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
  function convert(text) {
    if (typeof text !== 'string') {
      throw new TypeError('namari: convert takes a string');
    }
    // A UTF-16 unit takes at most 3 bytes in UTF-8.  The input is freed
    // before the result is decoded, to need less memory at once.
    const capacity = 3 * text.length;
    const [output, size] = withMemory(capacity, (input) => {
      const { written } = encoder.encodeInto(text, bytesAt(input, capacity));
      return filter(input, written);
    });
    try {
      return decode(output, size);
    } finally {
      wasm.free(output);
    }
  }

  // The front of a line whose end has not come yet, `bytes`, converted as
  // far as nothing that follows can change it: the count of bytes converted
  // and what they became.  The rest is to be converted again with what
  // follows it.  For the stream, which so never holds a whole line.
  function convertSettled(bytes) {
    // Room for the count, the input and the output, at most twice as long.
    const size = bytes.length;
    return withMemory(8 + 3 * size, (count) => {
      const input = count + 8;
      const output = input + size;
      bytesAt(input, size).set(bytes);
      const written = unsigned(wasm.namari_wasm_convert_settled(input, size, output, count));
      const consumed = new DataView(wasm.memory.buffer).getUint32(count, true);
      return { consumed, converted: bytesAt(output, written).slice() };
    });
  }

  /** The vocabulary: each word looked for and what it becomes. */
  const vocabulary = Object.freeze(
    utf8
      .decode(
        bytesAt(unsigned(wasm.namari_wasm_vocabulary()), unsigned(wasm.namari_wasm_vocabulary_size())),
      )
      .split('\n')
      .filter((row) => row !== '')
      .map((row) => {
        const [key, replacement] = row.split('\t');
        return Object.freeze({ key, replacement });
      }),
  );

  return { convert, convertBytes, vocabulary, convertSettled };
}
