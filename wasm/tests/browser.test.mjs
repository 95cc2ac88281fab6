// The page in Debian's chromium, headless, driven by playwright-core (from
// build-wasm/test-deps: `npm ci --prefix build-wasm/test-deps`), served from
// the build's web/ folder by a server on 127.0.0.1 that the test runs.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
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
const screenshot = fileURLToPath(new URL('browser-test.png', buildDir));

// The types a browser insists on: a module script and streaming compilation.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
};

// Each file the page has loaded, and its size gzipped.
const served = new Map();

function serve() {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (!/^[\w.-]+$/.test(name) || !types[extname(name)]) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(join(webDir, name));
      served.set(name, gzipSync(body, { level: 9 }).length);
      response.writeHead(200, { 'Content-Type': types[extname(name)] }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server;
let browser;
let page;
let userDataDir;
const errors = [];

before(async () => {
  server = await serve();
  userDataDir = mkdtempSync(join(tmpdir(), 'namari-chromium-'));
  browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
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
  const origin = `http://127.0.0.1:${server.address().port}`;
  await browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  page = browser.pages()[0] ?? (await browser.newPage());
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  await page.goto(`${origin}/`);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (userDataDir) {
    rmSync(userDataDir, { recursive: true, force: true });
  }
});

const outputIs = (expected) =>
  page.waitForFunction((text) => document.getElementById('output').value === text, expected, {
    timeout: 5000,
  });

async function expectOutput(expected) {
  try {
    await outputIs(expected);
  } catch {
    assert.equal(await page.inputValue('#output'), expected);
  }
}

test('the page loads the converter and lists the vocabulary', async () => {
  await page.locator('#vocabulary tbody tr').nth(88).waitFor();
  assert.equal(await page.locator('#vocabulary tbody tr').count(), 89);
  assert.deepEqual(await page.locator('#vocabulary tbody tr').first().locator('td').allTextContents(), [
    'あなた',
    'おめさま',
  ]);
  assert.equal(await page.locator('#output').getAttribute('readonly'), '');
  assert.deepEqual(errors, []);
});

test('everything the page loads is at most 30 KB gzipped', () => {
  assert.deepEqual([...served.keys()].sort(), ['index.html', 'namari.mjs', 'namari.wasm', 'page.js']);
  const total = [...served.values()].reduce((sum, size) => sum + size, 0);
  assert.ok(total <= 30 * 1024, `${total} bytes`);
  console.log(`the page loads ${total} bytes gzipped`);
});

test('the output follows each line typed', async () => {
  const input = page.locator('#input');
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
  await input.fill('');
  await expectOutput('');
  await page.evaluate(() => navigator.clipboard.writeText('しかし、わたしはいいです。\r\nありがとう\r\nでしょ'));
  await input.focus();
  await page.keyboard.press('Control+V');
  // A text box holds its line ends as LF, whatever was pasted.
  await expectOutput('んだども、おいはいだす。\nあるがとう\nでしょ');
  await page.keyboard.type('う。');
  await expectOutput('んだども、おいはいだす。\nあるがとう\nだすべ。');
  assert.deepEqual(errors, []);
});

test('the copy button copies the result', async () => {
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.click('#copy');
  await page.locator('#status', { hasText: 'Copied.' }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await page.inputValue('#output'));
  await page.screenshot({ path: screenshot, fullPage: true });
});
