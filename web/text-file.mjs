// A text file dropped on the page or opened: its encoding found, its text
// for the input box, and its conversion as the file a program would have
// written, in UTF-8.  A browser decodes Shift_JIS but cannot encode it, so a
// Shift_JIS file comes back in UTF-8, converted with namari-sjis's text
// rules: every CR removed, the first SUB (0x1A) ending the text, every line
// written with CR LF.

const utf8 = new TextDecoder('utf-8', { fatal: true });
const utf8Lossy = new TextDecoder('utf-8');
const encoder = new TextEncoder();

function decodes(decoder, bytes) {
  try {
    return decoder.decode(bytes);
  } catch {
    return undefined;
  }
}

function shiftJisDecoder() {
  try {
    return new TextDecoder('shift_jis', { fatal: true });
  } catch {
    return undefined; // a runtime built without it
  }
}

// namari-sjis's text rules on the bytes, then the text they hold; undefined
// unless every character of the file is one of Shift_JIS, what follows the
// SUB too: the bytes before a SUB in a file that is not text (every PNG has
// one at its eighth byte) may well be.  A browser reads 0x80 as a character
// of its own where namari-sjis takes it for a lead byte, so a file with one
// is not taken for Shift_JIS.
function dosText(bytes) {
  const decoder = shiftJisDecoder();
  if (!decoder) {
    return undefined;
  }
  const shiftJis = (part) => {
    const text = decodes(decoder, part);
    return text === undefined || text.includes('\x80') ? undefined : text;
  };
  const end = bytes.indexOf(0x1a);
  const text = shiftJis((end < 0 ? bytes : bytes.subarray(0, end)).filter((byte) => byte !== 0x0d));
  // No second byte of a character is a SUB: what follows it decodes alone.
  const rest = end < 0 ? '' : shiftJis(bytes.subarray(end + 1));
  return rest === undefined ? undefined : text;
}

// Every line of a converted DOS text ends in CR LF, the last one too.
function dosLines(converted) {
  const lines = converted.replaceAll('\n', '\r\n');
  return converted === '' || converted.endsWith('\n') ? lines : `${lines}\r\n`;
}

/**
 * Reads a file's bytes with the converter's functions ({convert,
 * convertBytes}).  Returns {encoding, text, converted}: the encoding found
 * ('utf-8', 'shift_jis', or 'unknown' for bytes that are neither, read as
 * UTF-8 with U+FFFD for the bytes that are not), the text to show, and the
 * converted file as UTF-8 bytes.
 */
export function readTextFile(bytes, { convert, convertBytes }) {
  const text = decodes(utf8, bytes);
  if (text !== undefined) {
    // The bytes themselves, so that a byte order mark and CR LF stay.
    return { encoding: 'utf-8', text, converted: convertBytes(bytes) };
  }
  const dos = dosText(bytes);
  if (dos !== undefined) {
    return { encoding: 'shift_jis', text: dos, converted: encoder.encode(dosLines(convert(dos))) };
  }
  return { encoding: 'unknown', text: utf8Lossy.decode(bytes), converted: convertBytes(bytes) };
}
