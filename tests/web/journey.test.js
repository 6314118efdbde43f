// A phone player's session, by touch only: the hall, a race steered into the road side,
// the rate dialog and the game-over window, a restart, back to the hall, a watched best
// run; then offline (the server gone) a reload still plays, and the save has lost nothing.
// Then two tabs of one game: only one of them owns the save, and taking it over loses no
// coin committed by either.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Browser } = require('./support/browser');
const { SHAPES, applyShape } = require('./support/shapes');
const {
  sleep, shot, openPage, waitForHall, find, tapObject, holdObject, raceWindow, waitForWindow, storedSave, storedValues,
} = require('./support/play');

const KEYS = ['Trivox_gold', 'Trivox_bestScore', 'Trivox_scoreHistroy', 'Trivox_music', 'Trivox_rateAppAddGold'];

let browser;
test.before(async () => { browser = await Browser.launch({}); });
test.after(async () => { if (browser) await browser.close(); });

async function saved(page) {
  const s = storedValues(await storedSave(page), KEYS);
  assert.strictEqual(s.check, 'ok');
  return s.values;
}

// Drives until the car is wrecked on the road side and the run ends.
async function crashIntoTheSide(page) {
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  await sleep(5000);  // the countdown
  assert.strictEqual(await raceWindow(page), 'none');
  await holdObject(page, 'ControllerContainer/leftArrowBtn', 7000);
  return waitForWindow(page, ['rate', 'gameover'], 15000);
}

test('a phone session by touch: a crash, game over, restart, a watched run, then offline', async (t) => {
  const page = await openPage(t, browser, SHAPES.phone, { query: '?seed=1' });
  await page.waitFor("document.body.dataset.offline === 'ready'", 30000, 'the service worker');

  await tapObject(page, 'GameWindow_MainMenu/PlayBtn');
  if (await crashIntoTheSide(page) === 'rate') {
    await tapObject(page, 'GameWindow_RateDialoge//CancelBtn');
    await waitForWindow(page, ['gameover'], 5000);
  }
  // The run's coins and its history entry are committed as the game-over window opens.
  await shot(page, 'journey-1-gameover');
  const afterRun = await saved(page);
  await tapObject(page, 'GameWindow_GameOver//RestartBtn');
  await waitForWindow(page, ['none'], 5000);
  await sleep(6000);
  await tapObject(page, 'PauseBtn');
  await waitForWindow(page, ['pause'], 5000);
  await tapObject(page, 'GameWindow_Pause//MenuBtn');
  await waitForHall(page);
  const inHall = await saved(page);
  assert.ok(String(inHall.Trivox_scoreHistroy || '').length > 0, JSON.stringify(inHall));

  // The best run, watched from the records window.
  await tapObject(page, 'GameWindow_MainMenu/RecordsBtn');
  await page.waitFor(`(() => { const o = JSON.parse(Module.UTF8ToString(Module._highway_scene_dump()))
    .find((o) => o.path === 'HallCanvas/GameWindow_Records'); return o && o.activeInHierarchy; })()`, 5000, 'the records');
  await sleep(500);
  await tapObject(page, 'GameWindow_Records//WatchBtn');
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the watched run');
  await sleep(4000);
  await shot(page, 'journey-2-watched');
  assert.deepStrictEqual(page.errors, []);

  // Offline: the server is gone, and a reload still plays from the service worker's files.
  await page.server.stop();
  await page.reload({ ignoreCache: false });
  await waitForHall(page);
  assert.deepStrictEqual(await saved(page), inHall);
  await tapObject(page, 'GameWindow_MainMenu/PlayBtn');
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'a race offline');
  await sleep(6000);
  await shot(page, 'journey-3-offline-race');
  assert.strictEqual(await raceWindow(page), 'none');
  assert.strictEqual(await page.evaluate('document.body.dataset.paused'), 'no');
  assert.ok(afterRun.Trivox_gold !== undefined);
  assert.deepStrictEqual(page.errors, []);
  assert.deepStrictEqual(page.console.filter((m) => m.type === 'error'), []);
});

test('two tabs: one owns the save, the other takes over, and no committed coin is lost', async (t) => {
  const a = await openPage(t, browser, SHAPES.phone);
  assert.strictEqual(await a.evaluate('document.body.dataset.save'), 'owner');
  // Tab B, opened on the same game while A plays: it says so and waits.
  const b = await browser.newPage();
  t.after(() => b.send('Page.close').catch(() => {}));
  await applyShape(b, SHAPES.phone);
  b.shape = SHAPES.phone;
  await b.goto(a.url);
  await b.waitFor("document.body.dataset.save === 'elsewhere'", 30000, 'tab B to see the game open elsewhere');
  assert.notStrictEqual(await b.evaluate('document.body.dataset.scene || ""'), 'Scene_UI');
  assert.strictEqual(await b.evaluate("getComputedStyle(document.getElementById('elsewhere')).display"), 'flex');

  // A rates the game: 10,000 coins, committed.
  await a.send('Page.bringToFront');
  await tapObject(a, 'GameWindow_MainMenu/RateBtn');
  await sleep(800);
  await tapObject(a, 'GameWindow_RateDialoge//ConfirmBtn');
  const end = Date.now() + 20000;
  while ((await saved(a)).Trivox_gold !== 10000) {
    assert.ok(Date.now() < end, 'the rating\'s coins were not stored');
    await sleep(250);
  }

  // B takes over: A stops and says so, B reads A's save and turns the music off.
  const playHere = async (page) => {
    const r = await page.evaluate("(() => { const r = document.getElementById('playHere').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    await page.tap(r[0], r[1]);
  };
  await b.send('Page.bringToFront');
  await playHere(b);
  await waitForHall(b);
  await a.waitFor("document.body.dataset.save === 'elsewhere'", 10000, 'tab A to let go');
  assert.strictEqual((await saved(b)).Trivox_gold, 10000);
  await tapObject(b, 'GameWindow_MainMenu/SetBtn');
  await sleep(800);
  await tapObject(b, 'GameWindow_Set//MusicBtn');
  const end2 = Date.now() + 10000;
  while ((await saved(b)).Trivox_music !== 0) {
    assert.ok(Date.now() < end2, 'the music setting was not stored');
    await sleep(250);
  }
  const both = await saved(b);
  assert.strictEqual(both.Trivox_gold, 10000);

  // A, stopped, writes nothing; taking over again starts it afresh from B's save.
  await sleep(1000);
  assert.deepStrictEqual(await saved(a), both);
  await a.send('Page.bringToFront');
  await playHere(a);
  await a.waitFor("document.body.dataset.save === 'owner' && document.body.dataset.scene === 'Scene_UI'", 90000, 'tab A back');
  await b.waitFor("document.body.dataset.save === 'elsewhere'", 10000, 'tab B to let go');
  await sleep(1500);
  assert.deepStrictEqual(await saved(a), both);
  assert.deepStrictEqual(a.errors, []);
  assert.deepStrictEqual(b.errors, []);
});
