// The converted text in #output, one block a line, each holding its line
// end, so that the element's text is the output itself; each replaced word
// in a <mark> that names its key.  A line converts on its own, so a
// keystroke changes a line or two: only the lines whose input differs from
// what was shown are converted and made again, and the browser lays out
// those alone, which keeps typing quick on a long text.  build.mjs makes
// the example's lines in the page with the same pieces.

/** The lines of a text, each with its LF; none for an empty text. */
export const linesOf = (text) => (text === '' ? [] : text.split(/(?<=\n)/));

/**
 * A line's output in pieces, [text] copied or [replacement, key]: from the
 * line and its replacements, each row given by rowOf(entry).
 */
export function piecesOf(line, found, rowOf) {
  const pieces = [];
  let at = 0;
  for (const { start, end, entry } of found) {
    if (start > at) {
      pieces.push([line.slice(at, start)]);
    }
    const { key, replacement } = rowOf(entry);
    pieces.push([replacement, key]);
    at = end;
  }
  if (at < line.length) {
    pieces.push([line.slice(at)]);
  }
  return pieces;
}

function lineElement(pieces) {
  const element = document.createElement('div');
  for (const [text, key] of pieces) {
    if (key === undefined) {
      element.append(text);
    } else {
      const mark = document.createElement('mark');
      mark.textContent = text;
      mark.dataset.k = key;
      mark.tabIndex = -1;
      element.append(mark);
    }
  }
  return element;
}

// What each element shows: the input lines and their counts of marks.
const shownLines = new WeakMap();

/** Makes `element` show every line again at the next show(). */
export function forget(element) {
  shownLines.delete(element);
}

/**
 * Shows the conversion of `lines`, each converted into pieces by
 * `convertLine`, in `element`; returns the number of words replaced.
 */
export function show(element, lines, convertLine) {
  // The first time, what the page was served with is made again.
  const shown = shownLines.get(element) ?? { lines: [], counts: [] };
  if (!shownLines.has(element)) {
    element.replaceChildren();
  }
  let start = 0;
  while (start < lines.length && start < shown.lines.length && lines[start] === shown.lines[start]) {
    start++;
  }
  let end = lines.length;
  let endShown = shown.lines.length;
  while (end > start && endShown > start && lines[end - 1] === shown.lines[endShown - 1]) {
    end--;
    endShown--;
  }
  const after = element.children[endShown] ?? null;
  for (let at = endShown - 1; at >= start; at--) {
    element.children[at].remove();
  }
  const made = document.createDocumentFragment();
  const counts = [];
  for (let at = start; at < end; at++) {
    const pieces = convertLine(lines[at]);
    counts.push(pieces.filter((piece) => piece.length > 1).length);
    made.append(lineElement(pieces));
  }
  element.insertBefore(made, after);
  const all = shown.counts.slice(0, start).concat(counts, shown.counts.slice(endShown));
  shownLines.set(element, { lines, counts: all });
  return all.reduce((sum, count) => sum + count, 0);
}
