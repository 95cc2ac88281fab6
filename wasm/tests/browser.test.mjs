// The page in Debian's chromium, headless, driven by playwright-core (from
// build-wasm/test-deps: `npm ci --prefix build-wasm/test-deps`), served from
// the build's web/ folder by a server on 127.0.0.1 that the test runs.
// Screenshots of the wide and the phone layout, light and dark, are left in
// the build folder as page-*.png.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { buildDir } from './build-dir.mjs';

function driver() {
  try {
    return createRequire(new URL('test-deps/', buildDir))('playwright-core');
  } catch (error) {
    throw new Error('no playwright-core: run `npm ci --prefix build-wasm/test-deps`', { cause: error });
  }
}
const { chromium } = driver();
const webDir = fileURLToPath(new URL('web/', buildDir));
const screenshot = (name) => fileURLToPath(new URL(`page-${name}.png`, buildDir));
const { convert } = await import(pathToFileURL(join(webDir, 'namari.mjs')));
const { decodeState } = await import(pathToFileURL(join(webDir, 'share.mjs')));

// The types a browser insists on: a module script and streaming compilation.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
};

// Files as the server changes them, standing for a new version of the page.
const changed = new Map();

function serve(port = 0) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (!/^[\w.-]+$/.test(name) || !types[extname(name)]) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(join(webDir, name));
      response.writeHead(200, { 'Content-Type': types[extname(name)] }).end(changed.get(name)?.(body) ?? body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

let server;
let origin;
let browser;
let page;
let userDataDir;
const errors = [];

function watch(tab) {
  // The driver intercepts file choosers only while someone listens: always,
  // so that a key that opens one at once is not too quick for it.
  tab.on('filechooser', () => {});
  tab.on('pageerror', (error) => errors.push(error.message));
  tab.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  return tab;
}

// The page once its converter is loaded and a link's state restored.
async function open(tab, url = `${origin}/`) {
  await tab.goto(url);
  await tab.waitForFunction(() => document.documentElement.classList.contains('ready'), null, { timeout: 10000 });
  return tab;
}

async function reload(tab = page) {
  await tab.reload();
  await tab.waitForFunction(() => document.documentElement.classList.contains('ready'), null, { timeout: 10000 });
}

before(async () => {
  server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  userDataDir = mkdtempSync(join(tmpdir(), 'namari-chromium-'));
  browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  await browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  page = watch(browser.pages()[0] ?? (await browser.newPage()));
  await open(page);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (userDataDir) {
    rmSync(userDataDir, { recursive: true, force: true });
  }
});

const outputOf = (tab) => tab.evaluate(() => document.getElementById('output').textContent);


async function expectOutput(expected, tab = page) {
  try {
    await tab.waitForFunction((text) => document.getElementById('output').textContent === text, expected, {
      timeout: 5000,
    });
  } catch {
    assert.equal(await outputOf(tab), expected);
  }
}

const example = '私は学生です。\n東京へ行きたいです。\nそんなことはありません。\n明日は雨が降るでしょう。';

async function setText(text, options) {
  await page.locator('#input').fill(text);
  await expectOutput(convert(text, options));
}

// The visitor's words, as typed into their box.
async function setWords(text) {
  await page.locator('#words').fill(text);
}

// Waits until the address holds the state, or as much of it as given.
async function addressCarries(expected, tab = page) {
  for (let tries = 0; ; tries++) {
    const state = await decodeState(new URL(tab.url()).hash);
    if (Object.entries(expected).every(([key, value]) => state?.[key] === value)) {
      return;
    }
    if (tries === 50) {
      assert.deepEqual(state, expected);
    }
    await tab.waitForTimeout(100);
  }
}

const popupText = () => page.evaluate(() => (document.getElementById('popup').hidden ? null : document.getElementById('popup').textContent));

async function expectPopup(expected) {
  await page.waitForFunction(
    (text) => (document.getElementById('popup').hidden ? null : document.getElementById('popup').textContent) === text,
    expected,
    { timeout: 5000 },
  ).catch(async () => assert.equal(await popupText(), expected));
}

test('the page as served shows the example converted and the vocabulary, in Japanese', async () => {
  // Without scripts: what a visitor sees before the module is loaded.
  const plain = await browser.newPage();
  const session = await browser.newCDPSession(plain);
  await session.send('Emulation.setScriptExecutionDisabled', { value: true });
  await plain.goto(`${origin}/`);
  assert.equal(await plain.inputValue('#input'), example);
  assert.equal(await outputOf(plain), convert(example));
  assert.equal(await plain.locator('#vocabulary > div').count(), 89);
  assert.deepEqual(await plain.locator('#vocabulary > div').first().locator('dt, dd').allTextContents(), [
    'あなた',
    'おめさま',
  ]);
  assert.equal(await plain.getAttribute('html', 'lang'), 'ja');
  assert.equal(await plain.textContent('label[for="input"]'), '標準語');
  assert.deepEqual(await plain.locator('#output mark').allTextContents(), [
    'おいだば', 'だす', 'さ', 'ぐ', 'て', 'だす', 'そんた', 'ごど', 'ねえっす。', 'だすべ。',
  ]);
  assert.equal(await plain.textContent('#count'), '10語を置きかえ');
  // A page whose script does not run says so, in a moment.
  await plain.locator('#not-ready', { hasText: 'JavaScript' }).waitFor({ state: 'visible' });
  await plain.close();
  assert.equal(await outputOf(page), convert(example));
  assert.ok(await page.locator('#not-ready').isHidden());
  assert.deepEqual(errors, []);
});

test('Japanese by default, English one click away and remembered', async () => {
  const labels = () =>
    page.evaluate(() => ({
      page: document.documentElement.lang,
      title: document.title,
      input: document.querySelector('label[for="input"]').textContent,
      output: document.getElementById('output-label').textContent,
      copy: document.getElementById('copy').textContent,
      vocabulary: document.getElementById('vocabulary-heading').textContent,
      button: [document.getElementById('language').textContent, document.getElementById('language').lang],
      // Japanese text stays Japanese whatever the labels.
      text: ['input', 'output', 'vocabulary', 'filter'].map((id) => document.getElementById(id).lang),
    }));
  const ja = {
    page: 'ja',
    title: 'namari — 標準語を東北なまりに',
    input: '標準語',
    output: '東北なまり',
    copy: 'コピー',
    vocabulary: '変換する言葉 （89語）',
    button: ['English', 'en'],
    text: ['ja', 'ja', 'ja', 'ja'],
  };
  const en = {
    page: 'en',
    title: 'namari: standard Japanese into a northern dialect',
    input: 'Standard Japanese',
    output: 'In the dialect',
    copy: 'Copy',
    vocabulary: 'The vocabulary (89 words)',
    button: ['日本語', 'ja'],
    text: ['ja', 'ja', 'ja', 'ja'],
  };
  assert.deepEqual(await labels(), ja);
  await page.click('#language');
  assert.deepEqual(await labels(), en);
  await reload();
  assert.deepEqual(await labels(), en);
  await page.click('#language');
  assert.deepEqual(await labels(), ja);
  await reload();
  assert.deepEqual(await labels(), ja);
  assert.deepEqual(errors, []);
});

test('each replaced word is marked and shows its entry when pointed at, tapped or focused', async () => {
  await setText('私は学生です。\nでしょ');
  const marks = page.locator('#output mark');
  assert.deepEqual(await marks.allTextContents(), ['おいだば', 'だす']);
  const background = (selector) => page.evaluate((s) => getComputedStyle(document.querySelector(s)).backgroundColor, selector);
  assert.notEqual(await background('#output mark'), await background('#output'));

  await marks.nth(1).hover();
  await expectPopup('です → だす');
  const [mark, popup] = await Promise.all(
    ['#output mark:nth-of-type(2)', '#popup'].map((s) => page.locator(s).boundingBox()),
  );
  assert.ok(popup.y >= mark.y + mark.height, 'the entry shows under the word');
  await page.mouse.move(0, 0);
  await expectPopup(null);

  // A tap is a click.
  await marks.nth(0).click();
  await expectPopup('私は → おいだば');
  await page.locator('#input').click();
  await expectPopup(null);

  // From the keyboard: Enter in the output, the arrow keys, Esc.
  await page.focus('#output');
  await page.keyboard.press('Enter');
  await expectPopup('私は → おいだば');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-describedby')), 'popup');
  await page.keyboard.press('ArrowRight');
  await expectPopup('です → だす');
  await page.keyboard.press('ArrowRight');
  await expectPopup('です → だす');
  await page.keyboard.press('ArrowLeft');
  await expectPopup('私は → おいだば');
  await page.keyboard.press('Escape');
  await expectPopup(null);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'output');

  // A word that becomes nothing is still marked, and its entry shows.
  await setWords('学生\t\n');
  await page.locator('#output mark').nth(1).hover();
  await expectPopup('学生 → （なし）');
  await setWords('');
  await page.mouse.move(0, 0);
  await setText(example);
  assert.deepEqual(errors, []);
});

test('the number of words replaced, in either language', async () => {
  await setText('私は学生です。');
  assert.equal(await page.textContent('#count'), '2語を置きかえ');
  await page.locator('#input').press('End');
  await page.keyboard.type('あなた');
  await page.locator('#count', { hasText: '3語を置きかえ' }).waitFor();
  await page.click('#language');
  assert.equal(await page.textContent('#count'), '3 words replaced');
  await setText('あなた');
  assert.equal(await page.textContent('#count'), '1 word replaced');
  await page.click('#language');
  await setText(example);
  assert.equal(await page.textContent('#count'), '10語を置きかえ');
  assert.deepEqual(errors, []);
});

test("your words: over the built-in ones at once, errors at their line, kept after a reload, saved and opened", async () => {
  await setText('私は学生です。');
  await setWords('学生\tがくせい');
  await expectOutput('おいだばがくせいだす。');
  assert.equal(await page.textContent('#count'), '3語を置きかえ');
  await page.locator('#output mark').nth(1).hover();
  await expectPopup('学生 → がくせい');
  await page.mouse.move(0, 0);

  // Typed: the Tab key after a word types the TAB; errors at their line,
  // the words before them still in use; the visitor's key wins.
  await setWords('');
  await page.focus('#words');
  await page.keyboard.type('学生');
  await page.keyboard.press('Tab');
  await page.keyboard.type('がくせい');
  await expectOutput('おいだばがくせいだす。');
  await page.keyboard.press('Enter');
  await page.keyboard.type('です');
  await page.locator('#words-errors li', { hasText: '2行目: 言葉と置きかえの間にタブがありません' }).waitFor();
  assert.equal(await page.getAttribute('#words', 'aria-invalid'), '');
  await expectOutput('おいだばがくせいだす。');
  await page.keyboard.press('Tab');
  await page.keyboard.type('だべ');
  await expectOutput('おいだばがくせいだべ。');
  assert.equal(await page.locator('#words-errors li').count(), 0);
  assert.equal(await page.inputValue('#words'), '学生\tがくせい\nです\tだべ');
  // Esc, then Tab, moves on.
  await page.keyboard.press('Enter');
  await page.keyboard.type('私');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'words-download');
  await page.locator('#words-errors li', { hasText: '3行目' }).waitFor();
  await page.click('#language');
  await page.locator('#words-errors li', { hasText: 'line 3: no TAB between the key and the replacement' }).waitFor();
  await page.click('#language');
  await setWords('学生\tがくせい\nです\tだべ\n');

  // Listed in the vocabulary, first, in place of the built-in row of the
  // same word, and counted.
  const listed = () => page.locator('#vocabulary .mine').allTextContents();
  assert.deepEqual(await listed(), ['学生 がくせい', 'です だべ']);
  assert.equal(await page.textContent('#vocabulary-count'), '（90語）');
  await page.fill('#filter', 'です');
  assert.deepEqual(
    await page.locator('#vocabulary > div:visible').allTextContents(),
    await page.locator('#vocabulary > div:not([hidden], .overridden)').allTextContents(),
  );
  assert.equal(await page.locator('#vocabulary > div:visible', { hasText: /^です / }).count(), 1);
  await page.fill('#filter', '');

  // Kept in the browser, and in the address once typing pauses.
  await addressCarries({ words: '学生\tがくせい\nです\tだべ\n' });
  await reload();
  assert.equal(await page.inputValue('#words'), '学生\tがくせい\nです\tだべ\n');
  await expectOutput('おいだばがくせいだべ。');
  assert.deepEqual(await listed(), ['学生 がくせい', 'です だべ']);

  // Saved as a file, and opened from one, UTF-8 or Shift_JIS.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#words-download')]);
  assert.equal(download.suggestedFilename(), 'namari-words.tsv');
  assert.equal(readFileSync(await download.path(), 'utf8'), '学生\tがくせい\nです\tだべ\n');
  for (const [name, buffer] of [
    ['mine.tsv', Buffer.from('\uFEFF私は\tおら\n')],
    ['old.tsv', Buffer.from([0x8e, 0x84, 0x82, 0xcd, 0x09, 0x82, 0xa8, 0x82, 0xe7, 0x0d, 0x0a])],
  ]) {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#words-open')]);
    await chooser.setFiles({ name, mimeType: 'text/plain', buffer });
    await expectOutput('おら学生だす。');
    await page.locator('#status', { hasText: name }).waitFor();
  }
  await setWords('');
  assert.deepEqual(await listed(), []);
  assert.equal(await page.textContent('#vocabulary-count'), '（89語）');
  await setText(example);
  assert.deepEqual(errors, []);
});

test('the output follows each line typed', async () => {
  const input = page.locator('#input');
  await setText('');
  await input.click();
  const steps = [
    ['私は学生です。', 'おいだば学生だす。'],
    ['\n😀あなた', 'おいだば学生だす。\n😀おめさま'],
    // A word cut off by the end of the text waits for what follows.
    ['\nみっともないでしょ', 'おいだば学生だす。\n😀おめさま\nみったぐねでしょ'],
    ['う。', 'おいだば学生だす。\n😀おめさま\nみったぐねだすべ。'],
  ];
  for (const [typed, expected] of steps) {
    for (const line of typed.split(/(?=\n)/)) {
      if (line.startsWith('\n')) {
        await page.keyboard.press('Enter');
      }
      await input.pressSequentially(line.replace(/^\n/, ''));
    }
    await expectOutput(expected);
  }
  assert.deepEqual(errors, []);
});

test('text pasted with CR LF converts line by line', async () => {
  const input = page.locator('#input');
  await setText('');
  await page.evaluate(() => navigator.clipboard.writeText('しかし、わたしはいいです。\r\nありがとう\r\nでしょ'));
  await input.focus();
  await page.keyboard.press('Control+V');
  // A text box holds its line ends as LF, whatever was pasted.
  await expectOutput('んだども、おいはいだす。\nあるがとう\nでしょ');
  await page.keyboard.type('う。');
  await expectOutput('んだども、おいはいだす。\nあるがとう\nだすべ。');
  assert.deepEqual(errors, []);
});

test("a long word of one's own wraps in its column of the list", async () => {
  await setWords('ありがとうございます\tだんだんありがとうございす\n');
  const entry = page.locator('#vocabulary > .mine').first();
  await entry.waitFor();
  const [scroll, width] = await entry.evaluate((div) => [div.scrollWidth, div.clientWidth]);
  assert.ok(scroll <= width, `${scroll} px of text in ${width} px`);
  await setWords('');
  assert.deepEqual(errors, []);
});

test('the copy button copies the result, and the download is the result in UTF-8', async () => {
  await setText('あなたは学生ですか。\n😀');
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#copy');
  await page.locator('#status', { hasText: 'コピーしました。' }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'おめさまは学生だすが。\n😀');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'namari.txt');
  assert.equal(readFileSync(await download.path(), 'utf8'), 'おめさまは学生だすが。\n😀');
  assert.deepEqual(errors, []);
});

test('the output is announced politely once typing pauses, not at each key', async () => {
  assert.equal(await page.getAttribute('#announce', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('#output', 'aria-live'), null);
  await setText('');
  await page.waitForTimeout(1200);
  await page.evaluate(() => {
    window.announced = [];
    new MutationObserver(() => window.announced.push(document.getElementById('announce').textContent)).observe(
      document.getElementById('announce'),
      { childList: true, characterData: true, subtree: true },
    );
  });
  await page.locator('#input').pressSequentially('私は学生です。', { delay: 50 });
  assert.deepEqual(await page.evaluate(() => window.announced), []);
  await page.waitForFunction(() => window.announced.length > 0);
  await page.waitForTimeout(300);
  assert.deepEqual(await page.evaluate(() => window.announced), ['変換しました。 おいだば学生だす。']);
});

// The address is the link: it follows the text without adding to the
// history, and opening it gives the same page.
test('the share link carries the text, and opens the same state', async () => {
  const historyLength = await page.evaluate(() => history.length);
  await setText('');
  await page.locator('#input').pressSequentially('あなたは学生ですか。');
  await page.waitForFunction(() => location.hash.startsWith('#s='));
  assert.equal(await page.evaluate(() => history.length), historyLength);
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#share');
  await page.locator('#status', { hasText: 'リンクをコピーしました。' }).waitFor();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(link, page.url());
  assert.ok(link.length < 200, link);

  const other = watch(await browser.newPage());
  await open(other, link);
  assert.equal(await other.inputValue('#input'), 'あなたは学生ですか。');
  await expectOutput('おめさまは学生だすが。', other);
  await other.close();

  // Back to the example: the address is the page's own.
  await setText(example);
  await page.waitForFunction(() => location.hash === '');
  assert.deepEqual(errors, []);
});

test("the share link carries the visitor's words, which a page opened from it uses but does not keep", async () => {
  await setText('私は学生です。');
  await setWords('学生\tがくせい\n');
  await expectOutput('おいだばがくせいだす。');
  await addressCarries({ text: '私は学生です。', words: '学生\tがくせい\n' });
  // The status still says so of the last test's link: the clipboard, emptied
  // first, tells when this one is copied.
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#share');
  await page.waitForFunction(async () => (await navigator.clipboard.readText()) !== '');
  await page.locator('#status', { hasText: 'リンクをコピーしました。' }).waitFor();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  // The visitor's own words change after the link is made.
  await setWords('学生\tしぇんせ\n');
  await expectOutput('おいだばしぇんせだす。');

  const other = watch(await browser.newPage());
  await open(other, link);
  assert.equal(await other.inputValue('#input'), '私は学生です。');
  assert.equal(await other.inputValue('#words'), '学生\tがくせい\n');
  await expectOutput('おいだばがくせいだす。', other);
  await other.locator('#status', { hasText: 'このリンクの言葉' }).waitFor();
  assert.equal(await other.evaluate(() => localStorage.getItem('namari.words')), '学生\tしぇんせ\n');
  await other.close();
  await setWords('');
  await setText(example);
  await page.waitForFunction(() => location.hash === '');
  assert.deepEqual(errors, []);
});

test('a text too long for a link is left out of it, and the page says so', async () => {
  // Characters at random compress too little for 8 KB.
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const text = Array.from({ length: 12000 }, () => String.fromCharCode(0x4e00 + (next() % 8000))).join('');
  await setText(text);
  await page.waitForFunction(() => location.hash.startsWith('#s='));
  await page.click('#share');
  await page.locator('#status', { hasText: '文章は入っていません' }).waitFor();
  const link = page.url();
  assert.ok(link.length < 1000, `${link.length} characters`);

  const other = watch(await browser.newPage());
  await open(other, link);
  await other.locator('#status', { hasText: 'このリンクには文章が入っていません' }).waitFor();
  await other.close();
  await setText(example);
  assert.deepEqual(errors, []);
});

const utf8 = (text) => [...new TextEncoder().encode(text)];

async function drop(name, bytes) {
  const transfer = await page.evaluateHandle(
    ({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'text/plain' }));
      return transfer;
    },
    { name, bytes },
  );
  await page.dispatchEvent('#input', 'drop', { dataTransfer: transfer });
}

async function downloaded() {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return [download.suggestedFilename(), readFileSync(await download.path())];
}

test('a dropped file is converted, UTF-8 or Shift_JIS, and downloads as UTF-8', async () => {
  // UTF-8 with CR LF: the download is namari's output, line ends and all.
  await drop('letter.txt', utf8('あなた\r\nでしょう。'));
  await expectOutput('おめさま\nだすべ。');
  assert.equal(await page.inputValue('#input'), 'あなた\nでしょう。');
  await page.locator('#status', { hasText: 'letter.txt を読み込みました（UTF-8）。' }).waitFor();
  assert.deepEqual(await downloaded(), ['letter-namari.txt', Buffer.from('おめさま\r\nだすべ。')]);

  // Shift_JIS by namari-sjis's rules: CRs removed, the text ended at SUB,
  // every line ended with CR LF; the download in UTF-8.
  const sjis = [
    ...[0x8e, 0x84, 0x82, 0xcd, 0x8a, 0x77, 0x90, 0xb6, 0x82, 0xc5, 0x82, 0xb7, 0x81, 0x42, 0x0d, 0x0a], // 私は学生です。
    ...[0x82, 0xa0, 0x82, 0xe8, 0x82, 0xdc, 0x82, 0xb9, 0x82, 0xf1], // ありません
    ...[0x1a, 0x82, 0xc5, 0x82, 0xb7], // SUB です
  ];
  await drop('old.txt', sjis);
  await expectOutput('おいだば学生だす。\nねっす。');
  await page.locator('#status', { hasText: 'Shift_JIS' }).waitFor();
  assert.deepEqual(await downloaded(), ['old-namari.txt', Buffer.from('おいだば学生だす。\r\nねっす。\r\n')]);
  // The visitor's words, changed after opening, convert the file saved.
  await setWords('学生\tがくせい\n');
  await expectOutput('おいだばがくせいだす。\nねっす。');
  assert.deepEqual(await downloaded(), ['old-namari.txt', Buffer.from('おいだばがくせいだす。\r\nねっす。\r\n')]);
  await setWords('');
  await expectOutput('おいだば学生だす。\nねっす。');

  // Edited after opening: the download is the text as it stands.
  await page.locator('#input').press('End');
  await page.keyboard.type('です');
  assert.deepEqual(await downloaded(), ['namari.txt', Buffer.from('おいだば学生だす。\nねっす。だす')]);
  await setText(example);
  assert.deepEqual(errors, []);
});

test('a file opened with the keyboard through the open button', async () => {
  await page.focus('#open');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
  await chooser.setFiles({ name: 'note.txt', mimeType: 'text/plain', buffer: Buffer.from('まずはどうぞ') });
  await expectOutput('まんずなんとぞ');
  await setText(example);
  assert.deepEqual(errors, []);
});

test('side by side on a wide screen, stacked on a phone with no horizontal scroll', async () => {
  const boxes = () =>
    page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      return {
        input: box('input').toJSON(),
        output: box('output').toJSON(),
        scroll: document.documentElement.scrollWidth,
        width: document.documentElement.clientWidth,
      };
    });
  let { input, output } = await boxes();
  assert.equal(input.top, output.top);
  assert.ok(input.right < output.left);

  await page.setViewportSize({ width: 360, height: 740 });
  try {
    // A long word with no place to break, in both languages.
    await setText(`${'https://example.com/'.repeat(20)}\n${example}`);
    for (const language of ['ja', 'en']) {
      let scroll;
      let width;
      ({ input, output, scroll, width } = await boxes());
      assert.ok(scroll <= width, `${language}: ${scroll} px wide in ${width} px`);
      assert.ok(output.top >= input.bottom, `${language}: the output is below the input`);
      await page.click('#language');
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  await setText(example);
  assert.deepEqual(errors, []);
});

test('everything can be done with the keyboard alone, and focus is visible', async () => {
  await reload();
  await page.evaluate(() => document.activeElement?.blur());
  const order = [];
  for (let i = 0; i < 16 && order.at(-1) !== 'filter'; i++) {
    await page.keyboard.press('Tab');
    order.push(
      await page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        if (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) < 2) {
          return `${element.id} without a visible focus`;
        }
        return element.id;
      }),
    );
  }
  assert.deepEqual(order, [
    'language', 'clear', 'input', 'output', 'copy', 'download', 'share', 'open',
    'words', 'words-download', 'words-open', 'filter',
  ]);

  // Type, copy, filter: keys only.
  await page.focus('#input');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('あなたです');
  await expectOutput('おめさまだす');
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'copy');
  await page.keyboard.press('Enter');
  await page.locator('#status', { hasText: 'コピーしました。' }).waitFor();
  await page.focus('#filter');
  await page.keyboard.type('です');
  const shown = await page.locator('#vocabulary > div:not([hidden])').allTextContents();
  assert.ok(shown.length > 0 && shown.length < 89);
  assert.ok(shown.every((row) => row.includes('です')), shown.join(' '));
  await page.keyboard.type('xyz');
  await page.locator('#filter-none').waitFor();
  await page.fill('#filter', '');
  await setText(example);
  assert.deepEqual(errors, []);
});

// WCAG's contrast of a text's colour on the background it stands on.
function contrasts(selectors) {
  const rgb = (color) => color.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => {
    const linear = (c) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const background = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const color = rgb(getComputedStyle(at).backgroundColor);
      if (color[3] !== 0) {
        return color;
      }
    }
    return rgb(getComputedStyle(document.documentElement).backgroundColor);
  };
  const ratio = (a, b) => {
    const [lighter, darker] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (lighter + 0.05) / (darker + 0.05);
  };
  // An outline is drawn outside the element, on what is behind it.
  return selectors.map(([selector, property = 'color', pseudo = null]) => {
    const element = document.querySelector(selector);
    const behind = property === 'outlineColor' ? element.parentElement : element;
    const color = rgb(getComputedStyle(element, pseudo)[property]);
    return [selector, property, Math.round(ratio(color, background(behind)) * 10) / 10];
  });
}

test('enough contrast in light and dark mode', async () => {
  const texts = [
    ['main > p'],
    ['.hint'],
    ['label.head'],
    ['#output'],
    ['#copy'],
    ['#download'],
    ['#language'],
    ['#vocabulary dt'],
    ['footer p'],
    ['#filter'],
    ['#output mark'],
    ['#popup'],
    ['#words-errors li'],
    ['#words', 'color', '::placeholder'],
    ['#filter', 'color', '::placeholder'],
  ];
  // Borders and the focus ring need 3:1 against the page.
  const parts = [['#input', 'borderTopColor'], ['#output', 'borderTopColor'], ['#copy', 'outlineColor']];
  await setText('私は学生です。');
  await setWords('学生');
  await page.locator('#output mark').first().hover();
  try {
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.locator('#output mark').first().hover();
      await page.focus('#copy');
      for (const [selector, property, ratio] of await page.evaluate(contrasts, texts)) {
        assert.ok(ratio >= 4.5, `${scheme}: ${selector} ${property} ${ratio}:1`);
      }
      for (const [selector, property, ratio] of await page.evaluate(contrasts, parts)) {
        assert.ok(ratio >= 3, `${scheme}: ${selector} ${property} ${ratio}:1`);
      }
    }
  } finally {
    await page.emulateMedia({ colorScheme: null });
    await page.mouse.move(0, 0);
    await setWords('');
    await setText(example);
  }
});

test('screenshots of the wide and the phone layout, light and dark', async () => {
  await setText(example);
  await setWords('学生\tがくせい\n');
  try {
    for (const [layout, viewport] of [
      ['wide', { width: 1280, height: 800 }],
      ['phone', { width: 360, height: 740 }],
    ]) {
      await page.setViewportSize(viewport);
      for (const scheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme: scheme });
        // The entry of the example's last word, under it.
        await page.locator('#output mark').last().hover();
        await page.locator('#popup').waitFor();
        await page.screenshot({ path: screenshot(`${layout}-${scheme}`), fullPage: true });
      }
    }
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.emulateMedia({ colorScheme: null });
    await page.mouse.move(0, 0);
    await setWords('');
  }
});

test('typing stays responsive on 100 KB of text', async () => {
  const lines = [
    '私は学生です。毎日とても大変ですが、東京へ行きたいです。',
    'そんなことはありません。明日は雨が降るでしょう。',
    'しかし、わたしはいいです。まずはどうぞ、こちらをご覧ください。',
    'The quick brown fox, 2024年4月1日（月）。コマンドのオプションを省略します。',
  ];
  let text = '';
  for (let i = 0; new TextEncoder().encode(text).length < 100_000; i++) {
    text += `${lines[(i * 7) % lines.length]}\n`;
  }
  // Pasted at once: typing it key by key would take minutes.
  await page.evaluate((text) => {
    const input = document.getElementById('input');
    input.value = text;
    input.dispatchEvent(new Event('input'));
    input.focus();
    input.setSelectionRange(text.length, text.length);
  }, text);
  await expectOutput(convert(text));
  // Each key's time from its arrival to the next frame painted, and the
  // page's own part of it: its handler of the input event.
  await page.evaluate(() => {
    const input = document.getElementById('input');
    window.keystrokes = [];
    let arrived;
    let handling;
    input.addEventListener('beforeinput', () => (arrived = performance.now()));
    window.addEventListener('input', () => (handling = performance.now()), true);
    window.addEventListener('input', () => {
      const handled = performance.now() - handling;
      requestAnimationFrame(() => setTimeout(() => window.keystrokes.push([performance.now() - arrived, handled])));
    });
  });
  const typed = 'あなたです。'.repeat(4);
  for (const key of typed) {
    await page.keyboard.type(key);
    await page.waitForTimeout(50);
  }
  await expectOutput(convert(`${text}${typed}`));
  const keystrokes = await page.evaluate(() => window.keystrokes);
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const painted = median(keystrokes.map(([time]) => time));
  const handled = median(keystrokes.map(([, time]) => time));
  console.log(
    `a keystroke on ${Math.round(text.length / 1000)}k characters (100 KB of UTF-8), median of ` +
      `${keystrokes.length}: ${painted.toFixed(1)} ms to the next frame, ${handled.toFixed(1)} ms of it in the page's handler`,
  );
  assert.ok(handled < 50, `the handler takes ${handled} ms`);
  await setText(example);
});

test('everything the page folder holds is at most 40 KB gzipped', () => {
  const sizes = readdirSync(webDir).map((name) => [name, gzipSync(readFileSync(join(webDir, name)), { level: 9 }).length]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  console.log(`the page folder: ${total} bytes gzipped (${sizes.map(([name, size]) => `${name} ${size}`).join(', ')})`);
  assert.ok(total <= 40 * 1024, `${total} bytes`);
});

test('the page works offline after the first visit', async () => {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
  const { port } = server.address();
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  try {
    await reload();
    await setText('あなたです。');
    // The built-in rows, as served; words the address may carry add theirs.
    assert.equal(await page.locator('#vocabulary > div:not(.mine)').count(), 89);
  } finally {
    server = await serve(port);
  }
  assert.deepEqual(errors, []);
});

test('a new version reaches the visitor after one reload', async () => {
  changed.set('index.html', (body) => Buffer.from(body.toString().replace('</footer>', '<p id="new">new</p></footer>')));
  try {
    await reload();
    assert.equal(await page.locator('#new').count(), 1);
  } finally {
    changed.clear();
  }
  await reload();
  assert.equal(await page.locator('#new').count(), 0);
  assert.deepEqual(errors, []);
});
