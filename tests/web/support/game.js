// Running the game for the web tests: the native binary and the web build under node with
// the same arguments, each with a fresh save; PNG pictures read into pixels; and where a
// button sits on the screen, found by tapping the native game (so the tests follow any
// layout rather than pinning pixel positions).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '../../..');
const WEB_JS = path.join(ROOT, 'build/web/highway.js');

function nativeBinary() {
  const candidates = [process.env.HIGHWAY_NATIVE, 'build/release/highway', 'build/sanitize/highway'];
  for (const c of candidates) {
    if (!c) continue;
    const p = path.resolve(ROOT, c);
    if (fs.existsSync(p)) return p;
  }
  throw new Error('no native build: set HIGHWAY_NATIVE or build build/release/highway');
}

function tempDir(what) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `highway-web-${what}-`));
}

// Runs one build ('native' or 'web') with args; a fresh save unless args give one.
// Resolves {status, stdout, stderr}.
function run(kind, args, { cwd } = {}) {
  const dir = tempDir('run');
  const full = args.includes('--save') ? args : [...args, '--save', path.join(dir, 'prefs.sqlite3')];
  const cmd = kind === 'web' ? process.execPath : nativeBinary();
  const argv = kind === 'web' ? [WEB_JS, ...full] : full;
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, argv, { cwd: cwd || dir, env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
    let stdout = '', stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    child.on('error', reject);
    child.on('close', (status) => {
      fs.rmSync(dir, { recursive: true, force: true });
      resolve({ status, stdout, stderr });
    });
  });
}

// The summary without the one field that is the machine's own (wall-clock seconds).
function summaryOf(stdout) {
  const line = stdout.trim().split('\n').pop();
  const s = JSON.parse(line);
  delete s.wall_seconds;
  return s;
}

// --- PNG -----------------------------------------------------------------------------------
// 8-bit RGB or RGBA, not interlaced: what the game and Chromium write. {width, height, rgba}.
function readPng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const kind = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || (type !== 2 && type !== 6) || data[12] !== 0) throw new Error('unsupported PNG layout');
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    at += 12 + len;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? px[y * stride + i - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? px[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + i] = v & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0, j = 0; i < px.length; i += channels, j += 4) {
    rgba[j] = px[i]; rgba[j + 1] = px[i + 1]; rgba[j + 2] = px[i + 2]; rgba[j + 3] = 255;
  }
  return { width, height, rgba };
}

// Whether two pixels differ by more than `tolerance` in any channel.
function differs(a, b, i, tolerance) {
  return Math.abs(a[i] - b[i]) > tolerance || Math.abs(a[i + 1] - b[i + 1]) > tolerance || Math.abs(a[i + 2] - b[i + 2]) > tolerance;
}

// The picture as a grid of cols x rows cells, each the mean colour of its pixels: two
// pictures of one scene drawn at different pixel counts (and scaled by the browser) compare
// cell by cell, while a picture drawn in the wrong place or at the wrong scale does not.
function cells(img, cols, rows) {
  const out = new Float64Array(cols * rows * 3);
  const n = new Float64Array(cols * rows);
  for (let y = 0; y < img.height; ++y) {
    const cy = Math.min(rows - 1, Math.floor((y * rows) / img.height));
    for (let x = 0; x < img.width; ++x) {
      const cx = Math.min(cols - 1, Math.floor((x * cols) / img.width));
      const c = cy * cols + cx, i = (y * img.width + x) * 4;
      out[c * 3] += img.rgba[i];
      out[c * 3 + 1] += img.rgba[i + 1];
      out[c * 3 + 2] += img.rgba[i + 2];
      ++n[c];
    }
  }
  for (let c = 0; c < cols * rows; ++c) for (let k = 0; k < 3; ++k) out[c * 3 + k] /= Math.max(1, n[c]);
  return out;
}

function cellDiffers(a, b, c, tolerance) {
  return Math.abs(a[c * 3] - b[c * 3]) > tolerance || Math.abs(a[c * 3 + 1] - b[c * 3 + 1]) > tolerance ||
    Math.abs(a[c * 3 + 2] - b[c * 3 + 2]) > tolerance;
}

// --- where a button is ------------------------------------------------------------------------
// Taps the native game at each point of a grid (one short headless run each) after the
// `before` script lines, and keeps the points where the run ends as `hit(summary, status)`
// says a tap on the button would. Returns the hit nearest to the centre of all hits, in
// window pixels. The grid is finer than any button is wide or tall.
async function findTapPoint({ width, height, tapAt, before = [], after = [], seconds, hit, step = 64 }) {
  const dir = tempDir('find');
  const points = [];
  for (let y = step / 2; y < height; y += step) for (let x = step / 2; x < width; x += step) points.push([x, y]);
  const hits = [];
  let next = 0;
  async function worker() {
    while (next < points.length) {
      const [x, y] = points[next++];
      const script = path.join(dir, `${x}_${y}.script`);
      const lines = [...before, `${tapAt} touch ${x} ${y}`, `${(tapAt + 0.1).toFixed(2)} untouch`, ...after];
      fs.writeFileSync(script, lines.join('\n') + '\n');
      const r = await run('native', ['--headless', '--seconds', String(seconds), '--script', script, '--summary']);
      let summary = null;
      try { summary = summaryOf(r.stdout); } catch (e) { /* no summary: an error */ }
      if (hit(summary, r.status)) hits.push([x, y]);
    }
  }
  const workers = Math.max(2, Math.min(4, os.cpus().length));
  await Promise.all(Array.from({ length: workers }, worker));
  fs.rmSync(dir, { recursive: true, force: true });
  if (!hits.length) throw new Error('no tap point found');
  const cx = hits.reduce((s, p) => s + p[0], 0) / hits.length;
  const cy = hits.reduce((s, p) => s + p[1], 0) / hits.length;
  const d = (p) => (p[0] - cx) ** 2 + (p[1] - cy) ** 2;
  const best = hits.reduce((a, b) => (d(b) < d(a) ? b : a));
  return { x: best[0], y: best[1], hits: hits.length };
}

module.exports = { ROOT, WEB_JS, nativeBinary, tempDir, run, summaryOf, readPng, differs, cells, cellDiffers, findTapPoint, spawnSync };
