// Lays out the page in one folder that a static server serves:
//
//   node build.mjs SOURCE MODULE OUT FILE...
//
// copies each FILE of SOURCE and the module (namari.mjs and namari.wasm from
// MODULE) into OUT, writes into index.html what the module makes of the
// example (so that the page shows it, marks and count, before the module is
// loaded) and the vocabulary, and stamps the service worker with a hash of
// everything it keeps, so that each new version of the page is a new
// worker.  The scripts are served without their comment lines, which are
// for their readers here, not for browsers: they would be a tenth of what
// a visitor downloads.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { linesOf, piecesOf } from './output.mjs';

const [source, module, out, ...files] = process.argv.slice(2);
if (!out || files.length === 0) {
  console.error('usage: node build.mjs SOURCE MODULE OUT FILE...');
  process.exit(2);
}

function fail(message) {
  console.error(`namari: build.mjs: ${message}`);
  process.exit(1);
}

const escape = (text) =>
  text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;');
const unescape = (text) =>
  text.replace(/&(amp|lt|gt|quot|#39);/g, (_, name) => ({ amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'" })[name]);

function fill(html, placeholder, content) {
  const marker = `<!--${placeholder}-->`;
  if (!html.includes(marker)) {
    fail(`index.html has no ${marker}`);
  }
  return html.replace(marker, () => content);
}

function render(html, { replacements, vocabulary }) {
  const textarea = /<textarea id="input"[^>]*>([^<]*)<\/textarea>/.exec(html);
  if (!textarea) {
    fail('index.html has no <textarea id="input">');
  }
  // A parser drops the newline that follows the start tag.
  const example = unescape(textarea[1]).replace(/^\r?\n/, '');
  const rows = vocabulary.map(({ key, replacement }) => `<div><dt>${escape(key)}</dt> <dd>${escape(replacement)}</dd></div>`);
  // The output's lines as output.mjs shows them.
  let count = 0;
  const lines = linesOf(example).map((line) => {
    const pieces = piecesOf(line, replacements(line), (entry) => vocabulary[entry]).map(([text, key]) => {
      if (key === undefined) {
        return escape(text);
      }
      count++;
      return `<mark data-k="${escape(key)}" tabindex="-1">${escape(text)}</mark>`;
    });
    return `<div>${pieces.join('')}</div>`;
  });
  let page = fill(html, 'output', lines.join(''));
  page = fill(page, 'count', `${count}語を置きかえ`);
  page = fill(page, 'vocabulary', rows.join(''));
  return fill(page, 'vocabulary-count', `（${vocabulary.length}語）`);
}

// A script without the lines that hold only a comment, and without empty
// lines; nothing else changes, so that a script stays readable as served.
function served(name, content) {
  if (!/\.m?js$/.test(name)) {
    return content;
  }
  const text = content
    .toString()
    .replace(/^[ \t]*\/\*(?:(?!\*\/)[\s\S])*\*\/[ \t]*\n/gm, '')
    .replace(/^[ \t]*\/\/.*\n/gm, '')
    .replace(/^[ \t]*\n/gm, '');
  return Buffer.from(text);
}

mkdirSync(out, { recursive: true });
const kept = new Map();
for (const name of ['namari.mjs', 'namari.wasm']) {
  copyFileSync(join(module, name), join(out, name));
  kept.set(name, served(name, readFileSync(join(out, name))));
}
const namari = await import(pathToFileURL(join(out, 'namari.mjs')));
for (const name of files.filter((name) => name !== 'sw.js')) {
  const content = readFileSync(join(source, name));
  kept.set(name, name === 'index.html' ? Buffer.from(render(content.toString(), namari)) : served(name, content));
}

const hash = createHash('sha256');
for (const [name, content] of [...kept].sort(([a], [b]) => (a < b ? -1 : 1))) {
  hash.update(`${name}\0${content.length}\0`).update(content);
  writeFileSync(join(out, name), content);
}
if (files.includes('sw.js')) {
  const worker = served('sw.js', readFileSync(join(source, 'sw.js')))
    .toString()
    .replace("'@VERSION@'", () => `'${hash.digest('hex').slice(0, 16)}'`)
    .replace("'@FILES@'", () => JSON.stringify(['./', ...[...kept.keys()].sort()]));
  writeFileSync(join(out, 'sw.js'), worker);
}
