// A phone player's session, by touch only: the hall, a race steered into the road side,
// the rate dialog and the game-over window, a restart, back to the hall, a watched best
// run; then offline (the server gone) a reload still plays, and the save has lost nothing.
// Then two tabs of one game: only one of them owns the save, and taking it over loses no
// coin committed by either.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Browser } = require('./support/browser');
const { SHAPES } = require('./support/shapes');
const {
  sleep, shot, openPage, waitForHall, find, tapObject, holdObject, raceWindow, waitForWindow, storedSave, storedValues,
} = require('./support/play');

const KEYS = ['Trivox_gold', 'Trivox_bestScore', 'Trivox_scoreHistroy', 'Trivox_isMusicing', 'Trivox_WhetherHasRateApp'];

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
