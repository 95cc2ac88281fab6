// The page's state in its own address, so that the address is the link to
// share: the text and the visitor's own words, as JSON, compressed with
// deflate and written in base64url after "#s=".  Nothing leaves the browser:
// a fragment is never sent to a server.

/** The longest fragment that carries the text; a longer one carries the words alone. */
export const LIMIT = 8192;

const PREFIX = 's=';

// A link is anyone's to make: what it inflates to is read up to a bound,
// above the most that LIMIT can carry (deflate packs at most about 1,000
// bytes into one), rather than until memory runs out.
const MOST_INFLATED = 16 << 20;

async function through(stream, bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const chunks = [];
  let size = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    size += read.value.length;
    if (size > MOST_INFLATED) {
      await reader.cancel();
      throw new RangeError('namari: the state in the link is too large');
    }
    chunks.push(read.value);
  }
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}

function toBase64url(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function pack(state) {
  const json = new TextEncoder().encode(JSON.stringify(state));
  return PREFIX + toBase64url(await through(new CompressionStream('deflate-raw'), json));
}

/**
 * The fragment (without "#") for {text, words}: words are left out when
 * empty; the text is left out when the fragment would be longer than LIMIT,
 * and then textDropped is true.
 */
export async function encodeState({ text, words }) {
  const state = words ? { text, words } : { text };
  const fragment = await pack(state);
  if (fragment.length <= LIMIT) {
    return { fragment, textDropped: false };
  }
  return { fragment: await pack(words ? { words } : {}), textDropped: true };
}

/**
 * The state in a fragment (with or without "#"): {text, words}, either
 * undefined where the link did not carry it; null for a fragment that is
 * not a state.  Throws on a state that cannot be read.
 */
export async function decodeState(fragment) {
  const body = fragment.replace(/^#/, '');
  if (!body.startsWith(PREFIX)) {
    return null;
  }
  const json = await through(new DecompressionStream('deflate-raw'), fromBase64url(body.slice(PREFIX.length)));
  const state = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(json));
  if (typeof state !== 'object' || state === null) {
    throw new TypeError('namari: the link holds no state');
  }
  const field = (value) => (typeof value === 'string' ? value : undefined);
  return { text: field(state.text), words: field(state.words) };
}
