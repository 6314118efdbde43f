// The page in headless Chromium (software WebGL 2), served from 127.0.0.1: it loads
// without console errors, a tap on PLAY starts a race, the hall looks as the native game
// draws it, the drawing is capped on dense screens, and the save in IndexedDB survives
// reloads, also one in the middle of a race.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Browser, serve } = require('./support/browser');
const { run, readPng, differs, findTapPoint, tempDir, spawnSync } = require('./support/game');

let browser;
let size;  // the game's own window size, as the page reports it
const taps = {};

// A page on a server of its own: a new origin, so a save of its own.
async function openPage(t, query = '', viewport) {
  const server = await serve();
  t.after(() => server.close());
  const page = await browser.newPage();
  t.after(() => page.send('Page.close').catch(() => {}));
  const v = viewport || size || { width: 540, height: 960, dpr: 1 };
  await page.setViewport(v.width, v.height, v.dpr || 1);
  page.url = `http://127.0.0.1:${server.address().port}/index.html${query}`;
  await page.goto(page.url);
  await page.waitFor("document.body.dataset.scene === 'Scene_UI'", 90000, 'the hall');
  // The hall fades in over 0.3 s.
  await new Promise((r) => setTimeout(r, 1500));
  return page;
}

// The files of the save folder as IndexedDB holds them: {name: Buffer}.
async function storedSave(page) {
  const files = await page.evaluate(`new Promise((resolve, reject) => {
    const open = indexedDB.open('/save');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve({}); return; }
      const out = {};
      const cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(out); return; }
        if (c.value.contents) {
          let s = '';
          const b = c.value.contents;
          for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));
          out[c.key.split('/').pop()] = btoa(s);
        }
        c.continue();
      };
    };
  })`);
  return Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Buffer.from(v, 'base64')]));
}

// A value in the stored save (read by SQLite itself, with its log), and the file's check.
function storedValue(files, key) {
  const dir = tempDir('save');
  try {
    for (const [name, data] of Object.entries(files)) if (!name.endsWith('-shm')) fs.writeFileSync(path.join(dir, name), data);
    if (!fs.existsSync(path.join(dir, 'prefs.sqlite3'))) return { value: null, check: 'no save' };
    const py = spawnSync('python3', ['-c', `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
row = db.execute("SELECT value FROM prefs WHERE key = ?", (sys.argv[2],)).fetchone()
print(db.execute("PRAGMA integrity_check").fetchone()[0])
print("" if row is None else row[0])`, path.join(dir, 'prefs.sqlite3'), key], { encoding: 'utf8' });
    const [check, value] = py.stdout.split('\n');
    return { check: check || py.stderr, value: value === '' || value === undefined ? null : Number(value) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function waitForStored(page, key, want, ms) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = storedValue(await storedSave(page), key);
    if (last.value === want) return last;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.fail(`${key} stayed ${last && last.value}, not ${want}`);
}

async function rate(page) {
  await page.tap(taps.rate.x, taps.rate.y);
  await new Promise((r) => setTimeout(r, 1000));
  await page.tap(taps.confirm.x, taps.confirm.y);
}

test.before(async () => {
  browser = await Browser.launch({});
  // The game's own window size comes from the page the game set up.
  const server = await serve();
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitFor('!!document.body.dataset.shape', 90000, 'the game to start');
  const [w, h] = (await page.evaluate('document.body.dataset.shape')).split('x').map(Number);
  size = { width: w, height: h, dpr: 1 };
  await page.send('Page.close');
  server.close();
  // Where PLAY, RATE and the rate dialog's confirm button are, by tapping the native game.
  // (The rating's coins come 5 s after the confirmation.)
  taps.play = await findTapPoint({ width: w, height: h, tapAt: 4, seconds: 7, hit: (s) => s && s.runs >= 1 });
  taps.rate = await findTapPoint({ width: w, height: h, tapAt: 4, seconds: 10, after: ['4.6 click ConfirmBtn'],
                                   hit: (s, status) => status === 0 && s.gold === 10000 });
  taps.confirm = await findTapPoint({ width: w, height: h, tapAt: 4.6, seconds: 10, before: ['4 click RateBtn'],
                                      hit: (s) => s && s.gold === 10000 });
});

test.after(async () => { if (browser) await browser.close(); });

test('the page loads and runs without console errors', async (t) => {
  const page = await openPage(t);
  assert.deepStrictEqual(page.errors, []);
  assert.deepStrictEqual(page.console.filter((m) => m.type === 'error' || m.type === 'warning'), []);
  assert.ok(await page.evaluate("document.body.classList.contains('running') && !document.body.classList.contains('failed')"));
  // The page's services are in place (the browser's parts of them cannot be seen headless).
  assert.ok(await page.evaluate("typeof Module.highwayKeepAwake === 'function' && typeof Module.highwaySavesCommitted === 'function'"));
  assert.ok(await page.evaluate("history.state && history.state.highway === true"));
  // The game keeps the screen on: the page holds a screen wake lock for it.
  await page.waitFor("document.body.dataset.awake === 'yes'", 5000, 'the wake lock');
});

test('a tap on PLAY starts a race, and the first tap unlocks the sound', async (t) => {
  const page = await openPage(t);
  const audio = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';
  assert.notStrictEqual(await page.evaluate(audio), 'none');
  await page.tap(taps.play.x, taps.play.y);
  await page.waitFor(`(${audio}) === 'running'`, 5000, 'the sound to run');
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  // The race runs on: frames keep coming and nothing failed.
  await new Promise((r) => setTimeout(r, 3000));
  assert.deepStrictEqual(page.errors, []);
  assert.deepStrictEqual(page.console.filter((m) => m.type === 'error'), []);
});

test('the tab\'s back gesture is the back key: from a race it opens the pause window', async (t) => {
  const page = await openPage(t);
  await page.tap(taps.play.x, taps.play.y);
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  await new Promise((r) => setTimeout(r, 5000));
  const before = await page.screenshotPng();
  await page.send('Page.navigateToHistoryEntry', { entryId: (await page.send('Page.getNavigationHistory')).entries.slice(-2)[0].id });
  await new Promise((r) => setTimeout(r, 1500));
  // Still the game's page and still the race, now paused: the picture stands still.
  assert.strictEqual(await page.evaluate('document.body.dataset.scene'), 'Scene_Game');
  const a = readPng(await page.screenshotPng());
  await new Promise((r) => setTimeout(r, 1000));
  const b = readPng(await page.screenshotPng());
  let moved = 0;
  for (let i = 0; i < a.rgba.length; i += 4) if (differs(a.rgba, b.rgba, i, 8)) ++moved;
  assert.ok(moved < a.rgba.length / 4 / 1000, `the paused race still moves (${moved} pixels)`);
  assert.ok(before.length > 0);
});

test('the device\'s motion becomes the game\'s tilt in the screen\'s axes, in g', async (t) => {
  const page = await openPage(t);
  const g = 9.80665;
  // Android's sign: a phone lying flat reports +g out of its screen.
  const cases = [
    { name: 'flat', angle: 0, a: [0, 0, g], want: [0, 0, -1] },
    { name: 'upright, rolled right', angle: 0, a: [-g / 2, -g * 0.8, 0], want: [0.5, 0.8, 0] },
    { name: 'turned sideways (90 degrees)', angle: 90, a: [g * 0.8, -g / 2, 0], want: [-0.5, -0.8, 0] },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.send('Emulation.setDeviceMetricsOverride', { width: size.width, height: size.height, deviceScaleFactor: 1, mobile: false,
        screenOrientation: { type: c.angle ? 'landscapePrimary' : 'portraitPrimary', angle: c.angle } });
      const got = await page.evaluate(`(() => {
        window.dispatchEvent(new DeviceMotionEvent('devicemotion',
          { accelerationIncludingGravity: { x: ${c.a[0]}, y: ${c.a[1]}, z: ${c.a[2]} } }));
        return Module.highwayTilt;
      })()`);
      for (let i = 0; i < 3; ++i) assert.ok(Math.abs(got[i] - c.want[i]) < 1e-6, `${JSON.stringify(got)} for ${c.name}`);
    });
  }
});

test('the hall looks as the native build draws it', async (t) => {
  const dir = tempDir('shots');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  // Native pictures over two seconds: what changes between them (the turning car) is
  // left out of the comparison; the rest must match.
  const times = [4.5, 5, 5.5, 6, 6.5];
  const shots = await Promise.all(times.map(async (at) => {
    const file = path.join(dir, `native-${at}.png`);
    const r = await run('native', ['--headless', '--seed', '3', '--screenshot', file, '--at', String(at)]);
    assert.strictEqual(r.status, 0, r.stderr);
    return readPng(fs.readFileSync(file));
  }));
  const page = await openPage(t, '?seed=3');
  const web = readPng(await page.screenshotPng());
  const ref = shots[0];
  assert.deepStrictEqual([web.width, web.height], [ref.width, ref.height]);
  let still = 0, off = 0;
  for (let i = 0; i < ref.rgba.length; i += 4) {
    if (shots.some((s) => differs(s.rgba, ref.rgba, i, 8))) continue;
    ++still;
    if (differs(web.rgba, ref.rgba, i, 24)) ++off;
  }
  assert.ok(still > ref.width * ref.height * 0.5, `too little of the hall stands still (${still} pixels)`);
  assert.ok(off / still < 0.01, `${off} of ${still} pixels differ from the native picture`);
});

test('a dense screen draws at most about 1280x720 pixels, scaled up', async (t) => {
  const cases = [{ dpr: 1 }, { dpr: 2 }, { dpr: 3 }];
  for (const c of cases) {
    await t.test(`device pixel ratio ${c.dpr}`, async (tt) => {
      const page = await openPage(tt, '', { ...size, dpr: c.dpr });
      const [w, h] = await page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
      const long = Math.max(w, h), short = Math.min(w, h);
      assert.ok(long <= 1280 && short <= 720, `${w}x${h}`);
      // As many pixels as the budget or the screen allows, in the page's shape.
      const want = Math.min(c.dpr, 1280 / Math.max(size.width, size.height), 720 / Math.min(size.width, size.height));
      assert.ok(Math.abs(w - size.width * want) <= 1 && Math.abs(h - size.height * want) <= 1, `${w}x${h} for ${c.dpr}`);
    });
  }
});

test('a save survives a reload, and the game reads it back', async (t) => {
  const page = await openPage(t);
  await rate(page);
  const first = await waitForStored(page, 'Trivox_gold', 10000, 20000);
  assert.strictEqual(first.check, 'ok');
  await page.reload();
  await page.waitFor("document.body.dataset.scene === 'Scene_UI'", 90000, 'the hall after the reload');
  await new Promise((r) => setTimeout(r, 1500));
  // Rating pays once: had the game lost the save, a second rating would pay again.
  await rate(page);
  await new Promise((r) => setTimeout(r, 2000));
  const again = storedValue(await storedSave(page), 'Trivox_gold');
  assert.deepStrictEqual(again, { check: 'ok', value: 10000 });
});

test('a reload in mid-race keeps the coins committed before it', async (t) => {
  const page = await openPage(t);
  await rate(page);
  await waitForStored(page, 'Trivox_gold', 10000, 20000);
  await page.tap(taps.play.x, taps.play.y);
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  await new Promise((r) => setTimeout(r, 2500));
  await page.reload();
  await page.waitFor("document.body.dataset.scene === 'Scene_UI'", 90000, 'the hall after the reload');
  const after = storedValue(await storedSave(page), 'Trivox_gold');
  assert.deepStrictEqual(after, { check: 'ok', value: 10000 });
});
