// The last step of the browser build (scripts/web.sh): the page's files beside the game's,
// the home-screen icons, the service worker with every file's content hash, and a brotli
// and a gzip copy of each text and code file for servers that send them as they are.
// Prints each file's size raw, gzip and brotli, and what a first visit downloads.
//   node web/finish_build.js WEB_SOURCE_DIR BUILD_DIR
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const crypto = require('node:crypto');
const { iconPng } = require('./icon');

const [srcDir, outDir] = process.argv.slice(2);
if (!srcDir || !outDir) {
  console.error('usage: node web/finish_build.js WEB_SOURCE_DIR BUILD_DIR');
  process.exit(2);
}

const PAGE_FILES = ['index.html', 'page.js', 'manifest.webmanifest'];
const ICONS = [
  { name: 'icon-192.png', size: 192 },
  { name: 'icon-512.png', size: 512 },
  { name: 'icon-maskable-512.png', size: 512, safe: true },
];
// What the game needs to start: the worker caches these, and nothing else.
const GAME_FILES = ['highway.js', 'highway.wasm'];
const BOARD_FILE = 'board.json';
const COMPRESSED = /\.(html|js|wasm|webmanifest|json)$/;

for (const f of PAGE_FILES) fs.copyFileSync(path.join(srcDir, f), path.join(outDir, f));
// Whether an online board serves the page: a plain server answers this file's 'no';
// highway-board answers it itself. Never cached by the worker, since the answer is the
// server's, not the build's.
fs.copyFileSync(path.join(srcDir, BOARD_FILE), path.join(outDir, BOARD_FILE));
for (const icon of ICONS) fs.writeFileSync(path.join(outDir, icon.name), iconPng(icon.size, { safe: icon.safe }));

const cached = [...PAGE_FILES, ...GAME_FILES, ...ICONS.map((i) => i.name)];
const files = {};
for (const f of cached) {
  const p = path.join(outDir, f);
  if (!fs.existsSync(p)) {
    console.error(`finish_build: ${p} is missing`);
    process.exit(1);
  }
  files[f] = crypto.createHash('sha256').update(fs.readFileSync(p)).digest('hex');
}
const version = crypto.createHash('sha256').update(JSON.stringify(files)).digest('hex').slice(0, 16);
const worker = `self.HIGHWAY_FILES = ${JSON.stringify(files, null, 1)};\nself.HIGHWAY_VERSION = '${version}';\n` +
  fs.readFileSync(path.join(srcDir, 'sw.js'), 'utf8');
fs.writeFileSync(path.join(outDir, 'sw.js'), worker);

// Old copies first: a file that is gone must not leave its compressed twin behind.
for (const f of fs.readdirSync(outDir)) if (/\.(br|gz)$/.test(f)) fs.unlinkSync(path.join(outDir, f));
const rows = [];
for (const f of [...cached, 'sw.js']) {
  const data = fs.readFileSync(path.join(outDir, f));
  const row = { file: f, raw: data.length, gzip: data.length, brotli: data.length };
  if (COMPRESSED.test(f)) {
    const gz = zlib.gzipSync(data, { level: 9 });
    const br = zlib.brotliCompressSync(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    });
    fs.writeFileSync(path.join(outDir, `${f}.gz`), gz);
    fs.writeFileSync(path.join(outDir, `${f}.br`), br);
    row.gzip = gz.length;
    row.brotli = br.length;
  }
  rows.push(row);
}
const kb = (n) => `${(n / 1024).toFixed(1)} KB`.padStart(10);
for (const r of rows) console.log(`${r.file.padEnd(24)}${kb(r.raw)} raw${kb(r.gzip)} gzip${kb(r.brotli)} brotli`);
// A first visit: the page, the game, the manifest, the worker and its icons (the worker
// takes the rest from the browser's HTTP cache).
const total = (k) => rows.reduce((s, r) => s + r[k], 0);
console.log(`${'first visit'.padEnd(24)}${kb(total('raw'))} raw${kb(total('gzip'))} gzip${kb(total('brotli'))} brotli`);
