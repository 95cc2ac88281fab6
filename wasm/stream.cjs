// A Node stream that converts UTF-8 text of any size as namari does, line
// by line, in memory that does not grow with the text or its lines:
//
//   const { createConverter } = require('namari/stream');
//   fs.createReadStream('big.txt').pipe(createConverter()).pipe(process.stdout);
'use strict';

const { Transform } = require('node:stream');
const { convertBytes, convertSettled } = require('./converter.cjs');

// Input is taken this many bytes at a time, and the front of a line is
// converted once this many bytes of it wait for its end: a stream holds a
// few times this much, whatever the text.
const PIECE = 64 * 1024;
const LF = 0x0a;

/**
 * A Transform stream from UTF-8 bytes to their conversion, by
 * `options.vocabulary` (one of compileVocabulary's) or the built-in one.
 */
function createConverter(options) {
  // Asked for now, so that a wrong vocabulary throws here, not mid-stream.
  const settings = { vocabulary: options?.vocabulary };
  convertBytes(new Uint8Array(0), settings);
  // The part of the current line not converted yet.
  let pending = Buffer.alloc(0);

  // Converts what `piece` completes: the lines it ends, and of a line that
  // has grown long without an end, the front nothing that follows can
  // change.  The rest waits for more.
  function take(stream, piece) {
    let text = pending.length > 0 ? Buffer.concat([pending, piece]) : piece;
    const lf = text.lastIndexOf(LF);
    if (lf >= 0) {
      push(stream, convertBytes(text.subarray(0, lf + 1), settings));
      text = text.subarray(lf + 1);
    }
    if (text.length >= PIECE) {
      const { consumed, converted } = convertSettled(text, settings);
      push(stream, converted);
      text = text.subarray(consumed);
    }
    // A copy, so that no chunk given is held on to.
    pending = Buffer.from(text);
  }

  return new Transform({
    transform(chunk, encoding, done) {
      try {
        for (let at = 0; at < chunk.length; at += PIECE) {
          take(this, chunk.subarray(at, at + PIECE));
        }
      } catch (error) {
        done(error);
        return;
      }
      done();
    },

    // The last line, which has no LF: converted as namari converts it, a
    // word cut off by the end left as it stands.
    flush(done) {
      try {
        push(this, convertBytes(pending, settings));
        pending = Buffer.alloc(0);
      } catch (error) {
        done(error);
        return;
      }
      done();
    },
  });
}

function push(stream, bytes) {
  if (bytes.length > 0) {
    stream.push(Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length));
  }
}

module.exports = { createConverter };
