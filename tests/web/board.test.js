// The browser build on the online board: the page that highway-board serves (--web) plays
// on that board by itself. A desktop player (the native game, a save of its own) and the
// page's player each drive a run; both are proven and listed on the page's WORLD page,
// and the page watches the desktop player's run. Every request goes to 127.0.0.1.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const http = require('node:http');
const { spawn, spawnSync } = require('node:child_process');
const { Browser, ROOT, WEB_DIR } = require('./support/browser');
const { SHAPES, applyShape } = require('./support/shapes');
const { nativeBinary, tempDir } = require('./support/game');
const { sleep, waitForHall, tapObject, waitForWindow } = require('./support/play');

function boardBinary() {
  const candidates = [process.env.HIGHWAY_BOARD, 'build/release/highway-board', 'build/sanitize/highway-board'];
  for (const c of candidates) if (c && fs.existsSync(path.resolve(ROOT, c))) return path.resolve(ROOT, c);
  return null;
}

function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => { try { resolve(JSON.parse(body)); } catch (e) { reject(e); } });
    }).on('error', reject);
  });
}

// A board on a free loopback port, serving the web build; stopped with the test.
async function startBoard(t, dir) {
  const proc = spawn(boardBinary(), ['--port', '0', '--db', `sqlite:${path.join(dir, 'board.sqlite3')}`, '--web', WEB_DIR],
                     { stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(() => new Promise((r) => { if (proc.exitCode !== null) r(); else { proc.on('exit', r); proc.kill('SIGTERM'); } }));
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`highway-board gave no address:\n${text}`)), 20000);
    const look = (d) => {
      text += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    };
    proc.stdout.on('data', look);
    proc.stderr.on('data', look);
    if (process.env.HIGHWAY_BOARD_LOG) { proc.stdout.on('data', (d) => fs.appendFileSync(process.env.HIGHWAY_BOARD_LOG, d)); proc.stderr.on('data', (d) => fs.appendFileSync(process.env.HIGHWAY_BOARD_LOG, d)); }
    proc.on('exit', (code) => reject(new Error(`highway-board exited (${code}):\n${text}`)));
  });
  return url;
}

async function waitForTop(url, count, ms) {
  const end = Date.now() + ms;
  let top = [];
  while (Date.now() < end) {
    top = (await getJson(`${url}/v1/boards/classic/top?limit=10`)).entries;
    if (top.length >= count) return top;
    await sleep(300);
  }
  return top;
}

// The label texts of the WORLD page's classic column, by the object's path.
async function worldColumn(page) {
  const dump = await page.sceneDump();
  const out = {};
  for (const o of dump)
    if (o.path.includes('ClassicColumn') && o.activeInHierarchy)
      for (const c of o.components) if (c.type === 'Label') out[o.path] = c.text;
  return out;
}

// Opt-in (HIGHWAY_WEB_BOARD=1) for now: it has passed whole, but a DevTools call now and
// then never returns during its minute of racing, which would hang the suite.
const skip = (!boardBinary() && 'no highway-board build') || (!process.env.HIGHWAY_WEB_BOARD && 'set HIGHWAY_WEB_BOARD=1 to run it');
test('a desktop player and a browser player see and watch each other\'s proven runs', { skip }, async (t) => {
  const dir = tempDir('web-board');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const url = await startBoard(t, dir);

  // The desktop player: a scripted run of 21 coins, headless.
  const script = path.join(dir, 'desktop.script');
  fs.writeFileSync(script, '4 click PlayBtn\n64 click ConfirmBtn\n70 click RestartBtn\n72 click PauseBtn\n73 click MenuBtn\n');
  const desk = spawnSync(nativeBinary(), ['--headless', '--seed', '5', '--save', path.join(dir, 'desktop.sqlite3'), '--script', script,
                                          '--seconds', '80', '--board', url], { encoding: 'utf8', timeout: 120000 });
  assert.strictEqual(desk.status, 0, desk.stderr);
  const first = await waitForTop(url, 1, 60000);
  assert.strictEqual(first.length, 1, 'the desktop run is proven');

  // The browser player, on the page the board serves: its own origin is its board.
  const browser = await Browser.launch({});
  t.after(() => browser.close());
  const page = await browser.newPage();
  t.after(() => page.send('Page.close').catch(() => {}));
  page.shape = SHAPES.phone;
  // A page that stops answering fails the test with what its console said, not hangs it.
  const timed = (what, p, ms = 15000) => Promise.race([p, sleep(ms).then(() => {
    throw new Error(`${what}: the page stopped answering; console: ${JSON.stringify(page.console.slice(-10))} errors: ${JSON.stringify(page.errors)}`);
  })]);
  await applyShape(page, page.shape);
  await page.goto(`${url}/index.html?seed=1`);
  await waitForHall(page);
  await tapObject(page, 'GameWindow_MainMenu/PlayBtn');
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  // Straight on until the traffic ends the run (about a minute, with coins on the way: a
  // run without coins is nobody's best).
  if (await waitForWindow(page, ['rate', 'gameover'], 150000) === 'rate') {
    await sleep(1500);  // the dialog comes in
    await tapObject(page, 'GameWindow_RateDialoge//CancelBtn');
    await waitForWindow(page, ['gameover'], 5000);
  }
  await tapObject(page, 'GameWindow_GameOver//RestartBtn');
  await waitForWindow(page, ['none'], 5000);
  await sleep(3000);
  await tapObject(page, 'PauseBtn');
  await waitForWindow(page, ['pause'], 5000);
  await tapObject(page, 'GameWindow_Pause//MenuBtn');
  await timed('the hall', waitForHall(page));
  const top = await waitForTop(url, 2, 60000);
  assert.strictEqual(top.length, 2, 'the browser run is proven too: ' + JSON.stringify(top));

  // WORLD on the page: both runs, and where the page's player stands.
  await timed('records', tapObject(page, 'GameWindow_MainMenu/RecordsBtn'));

  await sleep(1000);
  await timed('world', tapObject(page, 'GameWindow_Records//PageBtn'));

  let column = {};
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    // A page that stops answering fails here rather than hanging the run.
    column = await timed('the world column', worldColumn(page));
    if (Object.keys(column).some((p) => p.endsWith('Row1/Coins'))) break;
    await sleep(300);
  }
  const coins = Object.keys(column).filter((p) => p.endsWith('/Coins')).sort().map((p) => column[p]);
  assert.deepStrictEqual(coins, top.map((e) => String(e.coins)), JSON.stringify(column));
  const you = Object.entries(column).find(([p]) => p.endsWith('/You'));
  const mine = top.find((e) => e.run !== first[0].run);
  assert.strictEqual(you && you[1], `WORLD   YOU: #${mine.rank}`);

  // Watching the desktop player's run from the page.
  const row = top.findIndex((e) => e.run === first[0].run);
  const dump = await page.sceneDump();
  const button = dump.find((o) => o.name === 'WorldWatchBtn' && o.path.includes(`ClassicColumnRow${row}/`));
  assert.ok(button && button.activeInHierarchy, 'the desktop run has a play button');
  await tapObject(page, button.path);
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the watched run');
  await sleep(8000);
  const watching = await page.sceneDump();
  assert.ok(watching.some((o) => o.name === 'ReplayLeaveBtn' && o.activeInHierarchy), 'the replay shows its controls');
});
