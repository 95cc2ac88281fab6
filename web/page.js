// The page: converts #input into #output as one types, marks each word
// replaced and shows its entry when pointed at, applies the visitor's own
// words over the built-in ones, keeps the state in the address for sharing,
// reads dropped files, and speaks Japanese or English.  The example's
// conversion and the vocabulary are in the page as served (build.mjs writes
// them), so nothing waits for the module but typing.
import { forget, linesOf, piecesOf, show } from './output.mjs';
import { decodeState, encodeState } from './share.mjs';
import { readTextFile } from './text-file.mjs';

// The page's script runs: the note for a page whose script cannot run
// (JavaScript off, or a page opened from a file) stays hidden.
document.documentElement.classList.add('running');

const $ = (id) => document.getElementById(id);
const input = $('input');
const output = $('output');
const status = $('status');
const words = $('words');
const popup = $('popup');

// The labels in Japanese are the page's own; these replace them in English.
const english = {
  tagline: 'standard Japanese into a northern dialect',
  intro:
    'Type or paste Japanese: it is rewritten into a northern Japanese dialect as you type. ' +
    'Everything happens in this page: the text is sent nowhere.',
  input: 'Standard Japanese',
  clear: 'Clear',
  inputHint: 'You can also drop a text file here (UTF-8 or Shift_JIS).',
  output: 'In the dialect',
  outputHint: 'Point at a coloured word or tap it to see what it was (from the keyboard: Enter, then the arrow keys).',
  copy: 'Copy',
  download: 'Download',
  share: 'Copy the share link',
  open: 'Open a file',
  words: 'Your words',
  wordsHint:
    'One a line: the word, a TAB, what it becomes. Yours win over the built-in words; lines that begin with # are ' +
    'skipped. The Tab key after a word types the TAB (Esc, then Tab, moves on).',
  wordsDownload: 'Save the words',
  wordsOpen: 'Open a file of words',
  vocabulary: 'The vocabulary',
  vocabularyHint: 'At each place in the text the longest word of this list that starts there is replaced.',
  filter: 'Filter',
  filterNone: 'No word matches.',
  footer: 'Works offline once opened, and can be installed as an app.',
};

const messages = {
  ja: {
    title: 'namari — 標準語を東北なまりに',
    switchTo: ['English', 'en'],
    empty: 'ここに変換結果が出ます',
    words: (n) => `（${n}語）`,
    replaced: (n) => `${n}語を置きかえ`,
    entry: (key, replacement) => `${key} → ${replacement || '（なし）'}`,
    problem: (line, reason) => (line > 0 ? `${line}行目: ${reason}` : reason),
    reasons: [
      [/^no TAB/, () => '言葉と置きかえの間にタブがありません'],
      [/^a second TAB at column (\d+)/, (n) => `${n}文字目に 2 つめのタブがあります`],
      [/^an empty key/, () => '言葉が空です'],
      [/^invalid UTF-8 at column (\d+)/, (n) => `${n}文字目が UTF-8 として読めません`],
      [/^NUL at column (\d+)/, (n) => `${n}文字目に NUL があります`],
      [/^CR at column (\d+)/, (n) => `${n}文字目に行末でない CR があります`],
      [/^a key of (\d+) bytes/, (n) => `言葉が ${n} バイトあります（255 バイトまで）`],
      [/^a replacement of (\d+) bytes/, (n) => `置きかえが ${n} バイトあります（255 バイトまで）`],
      [/^the same key as on line (\d+)/, (n) => `${n}行目と同じ言葉です`],
      [/^more than/, () => '言葉が 100 万を超えています'],
    ],
    wordsKept: 'エラーを直すまでは、その前の言葉で変換します。',
    linkWords: 'このリンクの言葉で変換しています。保存されたあなたの言葉は、ここで言葉を書きかえるまでそのまま残ります。',
    wordsRead: (name) => `${name} の言葉を読み込みました。`,
    loading: '読み込み中…',
    loadFailed: (error) => `変換プログラムを読み込めませんでした。ページを読み込み直してください（${error}）`,
    copied: 'コピーしました。',
    copyFailed: 'コピーできませんでした。文章を選んで手でコピーしてください。',
    linkCopied: 'リンクをコピーしました。',
    linkCopiedNoText: 'リンクをコピーしました。文章が長いため（圧縮して 8 KB 超）、リンクに文章は入っていません。',
    linkFailed: 'リンクをコピーできませんでした。アドレス欄からコピーしてください。',
    linkUnreadable: 'リンクの内容を読めませんでした。',
    linkWithoutText: 'このリンクには文章が入っていません（長すぎたため）。',
    fileRead: (name) => `${name} を読み込みました（UTF-8）。`,
    fileShiftJis: (name) => `${name} を Shift_JIS として読み込みました。保存すると UTF-8 になります。`,
    fileUnknown: (name) => `${name} は UTF-8 でも Shift_JIS でもありません。読めないバイトは � で表示し、保存ではそのまま写します。`,
    fileFailed: (name) => `${name} を読めませんでした。`,
    converted: '変換しました。',
  },
  en: {
    title: 'namari: standard Japanese into a northern dialect',
    switchTo: ['日本語', 'ja'],
    empty: 'The converted text appears here',
    words: (n) => `(${n} words)`,
    replaced: (n) => `${n} ${n === 1 ? 'word' : 'words'} replaced`,
    entry: (key, replacement) => `${key} → ${replacement || '(nothing)'}`,
    problem: (line, reason) => (line > 0 ? `line ${line}: ${reason}` : reason),
    reasons: [],
    wordsKept: 'Until the errors are mended, the words before them are used.',
    linkWords: "This link's words are in use. The words you saved stay as they are until you edit these.",
    wordsRead: (name) => `Read the words of ${name}.`,
    loading: 'Loading…',
    loadFailed: (error) => `Could not load the converter; reload the page (${error})`,
    copied: 'Copied.',
    copyFailed: 'Could not copy: select the text and copy it by hand.',
    linkCopied: 'The link is copied.',
    linkCopiedNoText: 'The link is copied. The text is too long for it (over 8 KB compressed): it does not carry the text.',
    linkFailed: 'Could not copy the link: copy it from the address bar.',
    linkUnreadable: 'The link could not be read.',
    linkWithoutText: 'This link carries no text (it was too long).',
    fileRead: (name) => `Read ${name} (UTF-8).`,
    fileShiftJis: (name) => `Read ${name} as Shift_JIS; the download is in UTF-8.`,
    fileUnknown: (name) =>
      `${name} is neither UTF-8 nor Shift_JIS: bytes that cannot be read show as � and the download keeps them as they are.`,
    fileFailed: (name) => `Could not read ${name}.`,
    converted: 'Converted.',
  },
};

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null; // storage turned off
  }
}

function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage turned off or full: the choice lasts for this visit
  }
}

// The words replaced in what #output shows, the errors of the visitor's
// words, and the word whose entry #popup shows.
let replacedCount = output.querySelectorAll('mark').length;
let problems = [];
let pointed = null;

const labelled = [...document.querySelectorAll('[data-t]')];
const japanese = Object.fromEntries(labelled.map((element) => [element.dataset.t, element.textContent]));
let language = stored('namari.language') === 'en' ? 'en' : 'ja';
const say = (key, ...args) => {
  const message = messages[language][key];
  return typeof message === 'function' ? message(...args) : message;
};

function setLanguage(chosen) {
  language = chosen;
  const labels = chosen === 'en' ? english : japanese;
  document.documentElement.lang = chosen;
  document.title = say('title');
  for (const element of labelled) {
    element.textContent = labels[element.dataset.t];
  }
  const [name, lang] = say('switchTo');
  const button = $('language');
  button.textContent = name;
  button.lang = lang;
  output.dataset.empty = say('empty');
  $('vocabulary-count').textContent = say('words', listedRows().length);
  $('count').textContent = say('replaced', replacedCount);
  showProblems(problems);
  point(pointed);
}

// The errors of the visitor's words, each at its line, in the page's language.
function showProblems(found) {
  problems = found;
  const reasonOf = (reason) => {
    for (const [pattern, said] of say('reasons')) {
      const match = pattern.exec(reason);
      if (match) {
        return said(...match.slice(1));
      }
    }
    return reason;
  };
  const items = found.map(({ line, reason }) => {
    const item = document.createElement('li');
    item.textContent = say('problem', line, reasonOf(reason));
    return item;
  });
  if (items.length > 0) {
    items.push(Object.assign(document.createElement('li'), { textContent: say('wordsKept') }));
  }
  $('words-errors').replaceChildren(...items);
  words.toggleAttribute('aria-invalid', found.length > 0);
}

// The entry of a marked word, under it, while it is pointed at, tapped or
// focused; none for null.
function point(mark) {
  pointed?.removeAttribute('aria-describedby');
  pointed = mark?.isConnected ? mark : null;
  popup.hidden = pointed === null;
  if (pointed === null) {
    return;
  }
  popup.textContent = say('entry', pointed.dataset.k, pointed.textContent);
  pointed.setAttribute('aria-describedby', 'popup');
  const box = pointed.getBoundingClientRect();
  const page = document.documentElement;
  const left = Math.max(8, Math.min(box.left, page.clientWidth - popup.offsetWidth - 8));
  popup.style.left = `${left + scrollX}px`;
  popup.style.top = `${box.bottom + scrollY + 4}px`;
}

$('language').addEventListener('click', () => {
  setLanguage(language === 'ja' ? 'en' : 'ja');
  store('namari.language', language);
});
if (language !== 'ja') {
  setLanguage(language);
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {
    // no offline copy, and the page works as it is
  });
}

function tell(message) {
  status.textContent = message;
}

// The rows of the vocabulary in use: the visitor's words (.mine) and the
// built-in ones that theirs do not replace (.overridden).
function listedRows() {
  return $('vocabulary').querySelectorAll(':scope > :not(.overridden)');
}

// The vocabulary's filter needs no converter.  A built-in row that the
// visitor's words replace stays hidden.
function filterVocabulary() {
  const wanted = $('filter').value.trim();
  let shown = 0;
  for (const row of $('vocabulary').children) {
    row.hidden =
      row.classList.contains('overridden') || (wanted !== '' && !row.textContent.includes(wanted));
    shown += row.hidden ? 0 : 1;
  }
  $('filter-none').hidden = shown > 0;
}
$('filter').addEventListener('input', filterVocabulary);

// The visitor's words in the vocabulary's list, first and marked, in place
// of the built-in rows of the same words; `text` is their file as it
// compiled, so each entry line holds one TAB.
function listWords(text) {
  const list = $('vocabulary');
  for (const row of list.querySelectorAll('.mine')) {
    row.remove();
  }
  const theirs = new Map();
  for (const line of text.replace(/^\uFEFF/, '').split('\n')) {
    const entry = line.replace(/\r$/, '');
    if (entry !== '' && !entry.startsWith('#')) {
      const tab = entry.indexOf('\t');
      theirs.set(entry.slice(0, tab), entry.slice(tab + 1));
    }
  }
  for (const row of list.children) {
    row.classList.toggle('overridden', theirs.has(row.firstChild.textContent));
  }
  list.prepend(
    ...[...theirs].map(([key, replacement]) => {
      const row = document.createElement('div');
      row.className = 'mine';
      row.append(document.createElement('dt'), ' ', document.createElement('dd'));
      row.firstChild.textContent = key;
      row.lastChild.textContent = replacement;
      return row;
    }),
  );
  $('vocabulary-count').textContent = say('words', listedRows().length);
  filterVocabulary();
}

words.value = stored('namari.words') ?? '';

const example = input.value;
const slow = setTimeout(() => tell(say('loading')), 500);
let namari;
try {
  namari = await import('./namari.mjs');
} catch (error) {
  tell(say('loadFailed', error.message));
  throw error;
} finally {
  clearTimeout(slow);
}
const { convert, convertBytes, replacements, compileVocabulary, builtinVocabulary, vocabulary } = namari;
if (status.textContent === say('loading')) {
  tell('');
}

// The file opened, whose own conversion, as namari would write it, is
// saved until the text is edited.
let opened = null;

// Said to screen readers once typing pauses, not at each key.
let announcing;
function announce() {
  clearTimeout(announcing);
  announcing = setTimeout(() => {
    const text = output.textContent;
    $('announce').textContent = text.length <= 400 ? `${say('converted')} ${text}` : say('converted');
  }, 1000);
}

// The address follows the state without adding to the history: the last
// change wins, and an older encoding finishing late is dropped.
let stateWrites = 0;
let linkCarriesText = true;
let written = Promise.resolve();
function saveState() {
  const write = ++stateWrites;
  const text = input.value;
  written = (async () => {
    const own = words.value || undefined;
    const unchanged = text === example && own === undefined;
    const { fragment, textDropped } = unchanged
      ? { fragment: '', textDropped: false }
      : await encodeState({ text, words: own });
    if (write !== stateWrites) {
      return;
    }
    linkCarriesText = !textDropped;
    const url = new URL(location.href);
    url.hash = fragment;
    history.replaceState(history.state, '', fragment ? url : url.href.replace(/#.*$/, ''));
  })();
}

// The visitor's words over the built-in ones, once they have any, and the
// rows of their entries as they are asked for.
let mine = null;
let rowsOfMine = [];
const options = () => (mine ? { vocabulary: mine } : undefined);
const rowOf = (entry) => (mine ? (rowsOfMine[entry] ??= mine.entry(entry)) : vocabulary[entry]);

// One line's output, in pieces; a lone surrogate is U+FFFD, as convert
// makes it.
function convertLine(line) {
  const text = line.toWellFormed?.() ?? line;
  return piecesOf(text, replacements(text, options()), rowOf);
}

// The address is written once typing pauses: compressing a long text at
// each key would slow typing.
// Loading the page or a link changes nothing the visitor did: it is not
// announced (quiet) and not written to the address.
let saving;
function update({ save = true, quiet = false } = {}) {
  replacedCount = show(output, linesOf(input.value), convertLine);
  $('count').textContent = say('replaced', replacedCount);
  if (pointed !== null && !pointed.isConnected) {
    point(null);
  }
  if (!quiet) {
    announce();
  }
  if (save) {
    clearTimeout(saving);
    saving = setTimeout(saveState, 300);
  }
}

input.addEventListener('input', () => {
  opened = null;
  update();
});

// The visitor's words as they stand: a text that breaks a rule leaves the
// words before it in use, its errors shown.
function applyWords(how) {
  let made = null;
  try {
    made = words.value.trim() === '' ? null : compileVocabulary(words.value, { base: builtinVocabulary });
  } catch (error) {
    showProblems(error.errors ?? [{ line: 0, reason: error.message }]);
    return;
  }
  showProblems([]);
  mine?.free();
  mine = made;
  rowsOfMine = [];
  listWords(made ? words.value : '');
  forget(output);
  update(how);
}

words.addEventListener('input', () => {
  store('namari.words', words.value);
  applyWords();
});

// The Tab key right after a word on a line without a TAB types the TAB;
// anywhere else, or after Esc, it moves on as usual.
let tabMoves = false;
words.addEventListener('keydown', (event) => {
  const moves = tabMoves;
  tabMoves = event.key === 'Escape';
  if (event.key !== 'Tab' || moves || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) {
    return;
  }
  const { value, selectionStart: at, selectionEnd } = words;
  const start = value.lastIndexOf('\n', at - 1) + 1;
  const line = value.slice(start, at);
  if (at !== selectionEnd || !/^[^#\t]/.test(line) || /[\t]/.test(line) || !/^(\r?\n|$)/.test(value.slice(at))) {
    return;
  }
  event.preventDefault();
  if (!document.execCommand('insertText', false, '\t')) {
    words.setRangeText('\t', at, at, 'end');
    words.dispatchEvent(new Event('input'));
  }
});
words.addEventListener('blur', () => {
  tabMoves = false;
});

$('words-download').addEventListener('click', () => {
  download(words.value, 'namari-words.tsv');
});

$('words-open').addEventListener('click', () => $('words-file').click());
$('words-file').addEventListener('change', async (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (!file) {
    return;
  }
  const bytes = await file.arrayBuffer();
  try {
    words.value = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    // A file of namari-sjis's words.
    words.value = new TextDecoder('shift_jis').decode(bytes);
  }
  store('namari.words', words.value);
  applyWords();
  tell(say('wordsRead', file.name));
});

// The marks: pointed at, tapped or focused, each shows its entry.  From the
// keyboard, Enter in the output goes to its first mark, the arrow keys from
// mark to mark, and Esc back.
output.addEventListener('pointerover', (event) => {
  const mark = event.target.closest('mark');
  if (mark) {
    point(mark);
  }
});
output.addEventListener('pointerout', (event) => {
  if (pointed && !pointed.contains(event.relatedTarget) && document.activeElement !== pointed) {
    point(null);
  }
});
output.addEventListener('focusin', (event) => {
  if (event.target.matches('mark')) {
    point(event.target);
  }
});
output.addEventListener('focusout', (event) => {
  if (!event.relatedTarget?.matches('#output mark')) {
    point(null);
  }
});
output.addEventListener('click', (event) => point(event.target.closest('mark')));
output.addEventListener('scroll', () => point(pointed));
window.addEventListener('resize', () => point(pointed));
output.addEventListener('keydown', (event) => {
  const marks = () => [...output.querySelectorAll('mark')];
  if (event.target === output && event.key === 'Enter') {
    event.preventDefault();
    marks()[0]?.focus();
    return;
  }
  if (!event.target.matches('mark')) {
    return;
  }
  const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
  if (step) {
    event.preventDefault();
    const all = marks();
    all[all.indexOf(event.target) + step]?.focus();
  } else if (event.key === 'Escape') {
    output.focus();
  }
});

$('clear').addEventListener('click', () => {
  input.value = '';
  opened = null;
  update();
  input.focus();
});

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // No clipboard access (an insecure origin, or denied): the old way,
    // giving the focus back where it was.
    const focused = document.activeElement;
    const area = Object.assign(document.createElement('textarea'), { value: text, readOnly: true });
    area.className = 'sr-only';
    document.body.append(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    focused?.focus();
    return copied;
  }
}

$('copy').addEventListener('click', async () => {
  tell((await copyText(output.textContent)) ? say('copied') : say('copyFailed'));
});

$('share').addEventListener('click', async () => {
  clearTimeout(saving);
  saveState();
  await written;
  if (!(await copyText(location.href))) {
    tell(say('linkFailed'));
    return;
  }
  tell(linkCarriesText ? say('linkCopied') : say('linkCopiedNoText'));
});

function download(body, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([body], { type: 'text/plain;charset=utf-8' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A file's bytes read, and converted by the words in force.
function readFile(bytes) {
  return readTextFile(bytes, {
    convert: (text) => convert(text, options()),
    convertBytes: (bytes) => convertBytes(bytes, options()),
  });
}

// A file opened is converted again when saved: the visitor's words may
// have changed since.
$('download').addEventListener('click', () => {
  const body = opened ? readFile(opened.bytes).converted : output.textContent;
  download(body, opened ? opened.name.replace(/(\.[^.]*)?$/, '-namari.txt') : 'namari.txt');
});

async function openFile(file) {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const read = readFile(bytes);
    input.value = read.text;
    update();
    opened = { name: file.name, bytes };
    const said = { 'utf-8': 'fileRead', shift_jis: 'fileShiftJis', unknown: 'fileUnknown' };
    tell(say(said[read.encoding], file.name));
  } catch {
    tell(say('fileFailed', file.name));
  }
}

$('open').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  if (file) {
    openFile(file);
  }
  event.target.value = '';
});

// A file dropped anywhere on the page is opened; the text box shows where.
const hasFile = (event) => event.dataTransfer?.types.includes('Files');
document.addEventListener('dragover', (event) => {
  if (hasFile(event)) {
    event.preventDefault();
    input.classList.add('drop');
  }
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) {
    input.classList.remove('drop');
  }
});
document.addEventListener('drop', (event) => {
  input.classList.remove('drop');
  if (hasFile(event)) {
    event.preventDefault();
    openFile(event.dataTransfer.files[0]);
  }
});

// The state a link carries, over the example.
async function restore() {
  try {
    const state = await decodeState(location.hash);
    if (state === null) {
      return;
    }
    if (state.text === undefined) {
      tell(say('linkWithoutText'));
    } else {
      input.value = state.text;
      opened = null;
    }
    // The link's words are used, not stored: the visitor's own stay as
    // they were until these are edited.
    words.value = state.words ?? '';
    if (words.value !== (stored('namari.words') ?? '')) {
      tell(say(state.text === undefined ? 'linkWithoutText' : 'linkWords'));
    }
    applyWords({ save: false, quiet: true });
    update({ save: false, quiet: true });
  } catch {
    tell(say('linkUnreadable'));
  }
}

window.addEventListener('hashchange', restore);
// Text typed before the module was loaded is converted as typed text is.
const typedEarly = input.value !== example;
applyWords({ save: false, quiet: true });
await restore();
update({ save: typedEarly, quiet: !typedEarly });
document.documentElement.classList.add('ready');
