// Headless Chromium for the page tests: a static server for build/web on 127.0.0.1 (a port
// the system picks), Chromium started with its DevTools port on 127.0.0.1, and a page
// driven over the DevTools protocol (console, evaluation, taps, screenshots, reloads).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { spawn } = require('node:child_process');
const { WebSocket } = require('./websocket');

const ROOT = path.resolve(__dirname, '../../..');
const WEB_DIR = path.join(ROOT, 'build/web');
const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// Serves the files of `dir` and nothing outside it, as the README says to: the build's
// .br or .gz copy where the browser takes it, kept by the browser but checked again on
// every use. `server.sent` counts the bytes sent; `server.stop()` closes every connection
// at once (the page is offline).
function serve(dir = WEB_DIR) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    let body = file;
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (new RegExp(`\\b${enc}\\b`).test(accepts) && fs.existsSync(file + ext)) {
        body = file + ext;
        headers['Content-Encoding'] = enc;
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    server.sent += headers['Content-Length'];
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  server.sent = 0;
  server.stop = () => new Promise((r) => { server.close(r); server.closeAllConnections(); });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class Browser {
  static async launch({ width, height, extraArgs = [] } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'highway-chromium-'));
    const args = [
      '--headless', '--no-first-run', '--no-default-browser-check', '--mute-audio', '--hide-scrollbars',
      // Nothing but the test's own server: no updates, syncing or background fetches.
      '--disable-gpu', '--disable-quic', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Chromium's sandbox refuses to run as root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
      // No GPU here: WebGL 2 on the software rasterizer.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      `--window-size=${width || 540},${height || 960}`,
      // A screen larger than every emulated device: headless Chromium's own is 800x600, and
      // the page's fullscreen on the first tap shrinks the real window to it, while the
      // emulated tablet stays larger; touches past 800x600 then arrive uncancelable.
      '--screen-info={2560x1600}',
      ...extraArgs, 'about:blank',
    ];
    const proc = spawn(process.env.HIGHWAY_CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe'] });
    const url = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`Chromium gave no DevTools address:\n${text}`)), 30000);
      proc.stderr.on('data', (d) => {
        text += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (m) { clearTimeout(timer); resolve(m[1]); }
      });
      proc.on('exit', (code) => reject(new Error(`Chromium exited (${code}):\n${text}`)));
    });
    const ws = await WebSocket.connect(url);
    return new Browser(proc, ws, profile);
  }

  constructor(proc, ws, profile) {
    this.proc = proc;
    this.ws = ws;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    ws.on('message', (text) => {
      const m = JSON.parse(text);
      if (m.id && this.pending.has(m.id)) {
        const { resolve, reject, method } = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.error) reject(new Error(`${method}: ${m.error.message}`));
        else resolve(m.result);
      } else if (m.method) {
        for (const l of this.listeners) l(m);
      }
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify(msg));
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.init();
    return page;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch (e) { /* gone */ }
    this.ws.close();
    this.proc.kill('SIGKILL');
    await new Promise((r) => this.proc.exitCode !== null ? r() : this.proc.once('exit', r));
    // Chromium's helper processes may still write into the profile for a moment.
    for (let i = 0; i < 10; ++i) {
      try {
        fs.rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch (e) {
        await new Promise((r) => setTimeout(r, 200));
      }
    }
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];  // {type, text}
    this.errors = [];   // uncaught exceptions
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        this.console.push({ type: m.params.type, text: m.params.args.map((a) => a.value ?? a.description ?? '').join(' ') });
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.errors.push((d.exception && d.exception.description) || d.text);
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        this.console.push({ type: 'error', text: m.params.entry.text });
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  async init() {
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Log.enable');
  }

  // Viewport in CSS pixels and its device pixel ratio.
  async setViewport(width, height, deviceScaleFactor = 1) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  // Reloads and returns once the new document is there (not while the old one still answers).
  // A reload as the player makes it goes through the service worker; ignoreCache does not.
  async reload({ ignoreCache = true } = {}) {
    await this.evaluate('window.__beforeReload = true');
    await this.send('Page.reload', { ignoreCache });
    await this.waitFor('!window.__beforeReload', 30000, 'the reloaded page');
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true in the page (checked every 100 ms).
  async waitFor(expression, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      try { if (await this.evaluate(expression)) return; } catch (e) { /* a page between loads */ }
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`timed out after ${timeoutMs} ms waiting for ${what || expression}`);
  }

  // A finger down and up at CSS pixel (x, y) from the top-left.
  async tap(x, y) {
    const point = [{ x, y, id: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    // Held long enough to span frames even when the page draws slowly.
    await new Promise((r) => setTimeout(r, 250));
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A mouse press and release at CSS pixel (x, y), as a desktop browser's player clicks.
  async click(x, y) {
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await new Promise((r) => setTimeout(r, 250));
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }

  // The game's loaded scene objects, as --dump-scene writes them.
  async sceneDump() {
    return JSON.parse(await this.evaluate('Module.UTF8ToString(Module._highway_scene_dump())'));
  }

  async screenshotPng() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

module.exports = { Browser, serve, ROOT, WEB_DIR };
