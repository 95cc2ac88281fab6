// The page: converts #input into #output as one types, keeps the state in
// the address for sharing, reads dropped files, and speaks Japanese or
// English.  The example's conversion and the vocabulary are in the page as
// served (build.mjs writes them), so nothing waits for the module but typing.
import { show } from './output.mjs';
import { decodeState, encodeState } from './share.mjs';
import { readTextFile } from './text-file.mjs';

const $ = (id) => document.getElementById(id);
const input = $('input');
const output = $('output');
const status = $('status');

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
  copy: 'Copy',
  download: 'Download',
  share: 'Copy the share link',
  open: 'Open a file',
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
    loading: '読み込み中…',
    loadFailed: (error) => `変換プログラムを読み込めませんでした（HTTP で開いてください）: ${error}`,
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
    loading: 'Loading…',
    loadFailed: (error) => `Could not load the converter (open the page over HTTP): ${error}`,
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
  $('vocabulary-count').textContent = say('words', $('vocabulary').children.length);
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

// The vocabulary's filter needs no converter.
$('filter').addEventListener('input', (event) => {
  const wanted = event.target.value.trim();
  let shown = 0;
  for (const row of $('vocabulary').children) {
    row.hidden = wanted !== '' && !row.textContent.includes(wanted);
    shown += row.hidden ? 0 : 1;
  }
  $('filter-none').hidden = shown > 0;
});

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
const { convert } = namari;
if (status.textContent === say('loading')) {
  tell('');
}

// A file's own conversion, as namari would write it, until the text is edited.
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
    const unchanged = text === example;
    const { fragment, textDropped } = unchanged ? { fragment: '', textDropped: false } : await encodeState({ text });
    if (write !== stateWrites) {
      return;
    }
    linkCarriesText = !textDropped;
    const url = new URL(location.href);
    url.hash = fragment;
    history.replaceState(history.state, '', fragment ? url : url.href.replace(/#.*$/, ''));
  })();
}

// The address is written once typing pauses: compressing a long text at
// each key would slow typing.
let saving;
function update({ save = true } = {}) {
  show(output, convert(input.value));
  announce();
  if (save) {
    clearTimeout(saving);
    saving = setTimeout(saveState, 300);
  }
}

input.addEventListener('input', () => {
  opened = null;
  update();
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

$('download').addEventListener('click', () => {
  const body = opened ? opened.converted : output.textContent;
  const name = opened ? opened.name.replace(/(\.[^.]*)?$/, '-namari.txt') : 'namari.txt';
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([body], { type: 'text/plain;charset=utf-8' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

async function openFile(file) {
  try {
    const read = readTextFile(new Uint8Array(await file.arrayBuffer()), namari);
    input.value = read.text;
    update();
    opened = { name: file.name, converted: read.converted };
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
    update({ save: false });
  } catch {
    tell(say('linkUnreadable'));
  }
}

window.addEventListener('hashchange', restore);
await restore();
if (output.textContent !== convert(input.value)) {
  // Text typed before the module was loaded.
  update();
}
document.documentElement.classList.add('ready');
