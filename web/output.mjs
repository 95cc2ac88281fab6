// The converted text in #output, one block a line, each holding its line
// end, so that the element's text is the output itself.  A keystroke
// changes a line or two: only the lines that differ from those shown are
// made again, and the browser lays out those alone, which keeps typing quick
// on a long text.

/** The lines of a text, each with its LF; none for an empty text. */
export const linesOf = (text) => (text === '' ? [] : text.split(/(?<=\n)/));

function lineElement(line) {
  const element = document.createElement('div');
  element.textContent = line;
  return element;
}

// The lines each element shows, read from the page the first time.
const shownLines = new WeakMap();

/** Shows `text` in `element`, which holds the lines shown before. */
export function show(element, text) {
  const lines = linesOf(text);
  const shown = shownLines.get(element) ?? [...element.children].map((child) => child.textContent);
  shownLines.set(element, lines);
  let start = 0;
  while (start < lines.length && start < shown.length && lines[start] === shown[start]) {
    start++;
  }
  let end = lines.length;
  let endShown = shown.length;
  while (end > start && endShown > start && lines[end - 1] === shown[endShown - 1]) {
    end--;
    endShown--;
  }
  const after = element.children[endShown] ?? null;
  for (let at = endShown - 1; at >= start; at--) {
    element.children[at].remove();
  }
  const made = document.createDocumentFragment();
  for (let at = start; at < end; at++) {
    made.append(lineElement(lines[at]));
  }
  element.insertBefore(made, after);
}
