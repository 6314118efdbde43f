// Playing the page as a player: a page in a shape on a server of its own, the game's
// objects found in its scene dump, taps on what is drawn, and the save as IndexedDB holds it.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { serve } = require('./browser');
const { tempDir, spawnSync } = require('./game');
const { applyShape } = require('./shapes');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page on a server of its own (a new origin, so a save of its own) in a shape, once the
// hall shows. `server` may be given to open a second tab of the same origin.
async function openPage(t, browser, shape, { query = '', server } = {}) {
  if (!server) {
    server = await serve();
    t.after(() => server.stop());
  }
  const page = await browser.newPage();
  t.after(() => page.send('Page.close').catch(() => {}));
  await applyShape(page, shape);
  page.server = server;
  page.shape = shape;
  page.url = `http://127.0.0.1:${server.address().port}/index.html${query}`;
  await page.goto(page.url);
  await waitForHall(page);
  return page;
}

async function waitForHall(page) {
  await page.waitFor("document.body.dataset.scene === 'Scene_UI'", 90000, 'the hall');
  // The hall fades in over 0.3 s.
  await sleep(1500);
}

async function canvasSize(page) {
  return page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
}

// The first object whose path is `pathName` or ends with it; 'A//B' is a B anywhere below A.
function find(dump, pathName) {
  const [above, below] = pathName.split('//');
  if (below) return dump.find((o) => o.name === below && o.path.includes(`${above}/`));
  return dump.find((o) => o.path === pathName || o.path.endsWith('/' + pathName));
}

// The centre of a rectangle in drawing pixels, in the page's CSS pixels.
async function cssPoint(page, rect) {
  const [w] = await canvasSize(page);
  const k = page.shape.width / w;
  return { x: (rect[0] + rect[2] / 2) * k, y: (rect[1] + rect[3] / 2) * k };
}

// A tap (a click on a desktop) on a rectangle in drawing pixels.
async function tapRect(page, rect) {
  const p = await cssPoint(page, rect);
  if (page.shape.touch) await page.tap(p.x, p.y);
  else await page.click(p.x, p.y);
}

// A tap on the object the page draws at `pathName` (active, on the screen).
async function tapObject(page, pathName) {
  const o = find(await page.sceneDump(), pathName);
  if (!o || !o.activeInHierarchy || !o.screenRect) throw new Error(`${pathName} is not on the screen`);
  await tapRect(page, o.screenRect);
}

// A finger held on an object for `ms`.
async function holdObject(page, pathName, ms) {
  const o = find(await page.sceneDump(), pathName);
  if (!o || !o.activeInHierarchy || !o.screenRect) throw new Error(`${pathName} is not on the screen`);
  const p = await cssPoint(page, o.screenRect);
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
  await sleep(ms);
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The race window open on top ("none", "pause", "gameover", "rate", "loading"), from the
// race interface; null outside a race.
async function raceWindow(page) {
  const ui = (await page.sceneDump()).flatMap((o) => o.components).find((c) => c.type === 'UIController');
  return ui ? ui.window : null;
}

async function waitForWindow(page, want, ms) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await raceWindow(page).catch(() => undefined);
    if (want.includes(last)) return last;
    await sleep(200);
  }
  throw new Error(`the race window stayed ${last}, not ${want.join(' or ')}`);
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

// Values of the stored save (read by SQLite itself, with its log) and the file's check:
// {check, values: {key: number or string or null}}.
function storedValues(files, keys) {
  const dir = tempDir('save');
  try {
    for (const [name, data] of Object.entries(files)) if (!name.endsWith('-shm')) fs.writeFileSync(path.join(dir, name), data);
    if (!fs.existsSync(path.join(dir, 'prefs.sqlite3'))) return { check: 'no save', values: {} };
    const py = spawnSync('python3', ['-c', `
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
out = {"check": db.execute("PRAGMA integrity_check").fetchone()[0], "values": {}}
for key in json.loads(sys.argv[2]):
    row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
    out["values"][key] = None if row is None else row[0]
print(json.dumps(out))`, path.join(dir, 'prefs.sqlite3'), JSON.stringify(keys)], { encoding: 'utf8' });
    if (py.status !== 0) return { check: py.stderr, values: {} };
    return JSON.parse(py.stdout);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// With HIGHWAY_WEB_SHOTS=DIR, the page's picture at a named step, to look at.
async function shot(page, name) {
  const dir = process.env.HIGHWAY_WEB_SHOTS;
  if (!dir) return;
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, `${name}.png`), await page.screenshotPng());
}

module.exports = {
  sleep, shot, openPage, waitForHall, canvasSize, find, cssPoint, tapRect, tapObject, holdObject, raceWindow, waitForWindow,
  storedSave, storedValues,
};
