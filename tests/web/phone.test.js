// The page as phones and tablets show it (touch, a dense screen, held either way): the
// picture fills the screen as the native game draws it at the same pixel count, a tap on
// each drawn button of the hall opens that button's window, and leaving the page or
// turning the phone upright pauses a running race.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Browser } = require('./support/browser');
const { run, readPng, cells, cellDiffers, tempDir } = require('./support/game');
const { SHAPES, applyShape } = require('./support/shapes');
const { sleep, openPage, waitForHall, canvasSize, find, tapRect, raceWindow } = require('./support/play');

let browser;

test.before(async () => { browser = await Browser.launch({}); });
test.after(async () => { if (browser) await browser.close(); });

test('the picture fills the screen as the native game draws it at the same size', async (t) => {
  const dir = tempDir('shapes');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const shape of [SHAPES.phone, SHAPES.phone2, SHAPES.tablet, SHAPES.desktop, SHAPES.desktopDense]) {
    await t.test(shape.name, async (tt) => {
      const page = await openPage(tt, browser, shape, { query: '?seed=3' });
      const [w, h] = await canvasSize(page);
      // The drawing keeps the screen's shape, at the device's pixels up to the budget.
      const want = Math.min(shape.dpr, 1280 / Math.max(shape.width, shape.height), 720 / Math.min(shape.width, shape.height));
      assert.ok(Math.abs(w - shape.width * want) <= 1 && Math.abs(h - shape.height * want) <= 1, `canvas ${w}x${h}`);
      const web = readPng(await page.screenshotPng());
      assert.deepStrictEqual([web.width, web.height], [shape.width * shape.dpr, shape.height * shape.dpr]);
      // Native pictures at the canvas's size over two seconds: what changes among them
      // (the turning car) is left out.
      const shots = await Promise.all([4.5, 5.25, 6, 6.75].map(async (at) => {
        const file = path.join(dir, `${w}x${h}-${at}.png`);
        const r = await run('native', ['--headless', '--seed', '3', '--size', `${w}x${h}`, '--screenshot', file, '--at', String(at)]);
        assert.strictEqual(r.status, 0, r.stderr);
        return readPng(fs.readFileSync(file));
      }));
      const cols = 64, rows = Math.round((64 * h) / w);
      const ref = cells(shots[0], cols, rows);
      const others = shots.slice(1).map((s) => cells(s, cols, rows));
      const got = cells(web, cols, rows);
      let still = 0, off = 0;
      for (let c = 0; c < cols * rows; ++c) {
        if (others.some((o) => cellDiffers(o, ref, c, 4))) continue;
        ++still;
        if (cellDiffers(got, ref, c, 10)) ++off;
      }
      assert.ok(still > cols * rows * 0.6, `too little of the hall stands still (${still} cells)`);
      assert.ok(off / still < 0.02, `${off} of ${still} cells differ from the native picture`);
    });
  }
});

test('a tap on each drawn button of the hall opens that button\'s window', async (t) => {
  const cases = [
    { button: 'CarBtn', opens: 'HallCanvas/GameWindow_Choose' },
    { button: 'RecordsBtn', opens: 'HallCanvas/GameWindow_Records' },
    { button: 'SetBtn', opens: 'HallCanvas/GameWindow_Set' },
    { button: 'RateBtn', opens: 'HallCanvas/GameWindow_RateDialoge' },
    { button: 'MoreGameBtn', opens: 'DesktopHostOverlay/NoticeToast' },
    { button: 'PlayBtn', opens: 'HallCanvas/GameWindow_Loading' },
  ];
  const dir = tempDir('layout');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const shape of [SHAPES.phone, SHAPES.tablet, SHAPES.desktopDense]) {
    await t.test(shape.name, async (tt) => {
      const page = await openPage(tt, browser, shape);
      const [w, h] = await canvasSize(page);
      // Where the native game draws the buttons at this pixel count.
      const file = path.join(dir, `${w}x${h}.json`);
      const r = await run('native', ['--headless', '--size', `${w}x${h}`, '--seconds', '5', '--dump-scene', file]);
      assert.strictEqual(r.status, 0, r.stderr);
      const native = JSON.parse(fs.readFileSync(file, 'utf8'));
      for (const c of cases) {
        const button = find(native, `GameWindow_MainMenu/${c.button}`);
        assert.ok(button && button.screenRect, `no ${c.button} in the native hall`);
        const before = find(await page.sceneDump(), c.opens);
        assert.ok(before && !before.activeInHierarchy, `${c.opens} is open before the tap (${c.button})`);
        await tapRect(page, button.screenRect);
        await page.waitFor(`(() => { const o = JSON.parse(Module.UTF8ToString(Module._highway_scene_dump()))
          .find((o) => o.path === ${JSON.stringify(c.opens)}); return o && o.activeInHierarchy; })()`, 5000,
        `${c.opens} after a tap on ${c.button}`);
        if (c.button === 'PlayBtn') break;
        // Back to the main menu for the next button.
        await page.reload();
        await waitForHall(page);
      }
      assert.deepStrictEqual(page.console.filter((m) => m.type === 'error'), []);
    });
  }
});

test('leaving the page or turning the phone upright pauses the race, and it stays paused', async (t) => {
  const page = await openPage(t, browser, SHAPES.phone);
  const [w, h] = await canvasSize(page);
  const file = path.join(tempDir('play'), 'hall.json');
  t.after(() => fs.rmSync(path.dirname(file), { recursive: true, force: true }));
  assert.strictEqual((await run('native', ['--headless', '--size', `${w}x${h}`, '--seconds', '5', '--dump-scene', file])).status, 0);
  const play = find(JSON.parse(fs.readFileSync(file, 'utf8')), 'GameWindow_MainMenu/PlayBtn');
  await tapRect(page, play.screenRect);
  await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 20000, 'the race scene');
  const raceState = async () => ({ paused: await page.evaluate('document.body.dataset.paused'), window: await raceWindow(page) });
  const resume = async () => {
    const button = find(await page.sceneDump(), 'GameWindow_Pause//ResumeBtn');
    await tapRect(page, button.screenRect);
    await page.waitFor("document.body.dataset.paused === 'no'", 5000, 'the race to run again');
  };
  const cases = [
    { name: 'the tab hidden and shown again',
      away: "Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true }); document.dispatchEvent(new Event('visibilitychange'))",
      back: "delete document.visibilityState; document.dispatchEvent(new Event('visibilitychange'))" },
    { name: 'the window losing focus', away: "window.dispatchEvent(new Event('blur'))", back: "window.dispatchEvent(new Event('focus'))" },
    { name: 'the page put away (pagehide) and shown again',
      away: "window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))",
      back: "window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))" },
    { name: 'the phone turned upright and back', turn: true },
  ];
  // Past the countdown: the race drives.
  await page.waitFor("document.body.dataset.paused === 'no'", 5000, 'the race to run');
  await sleep(5000);
  for (const c of cases) {
    await t.test(c.name, async () => {
      assert.strictEqual((await raceState()).paused, 'no');
      if (c.turn) await applyShape(page, SHAPES.phoneUpright);
      else await page.evaluate(c.away);
      await page.waitFor("document.body.dataset.paused === 'yes'", 5000, 'the race to pause');
      if (c.turn) {
        assert.strictEqual(await page.evaluate("getComputedStyle(document.getElementById('turn')).display"), 'flex');
        await applyShape(page, SHAPES.phone);
      } else {
        await page.evaluate(c.back);
      }
      // Back: still paused, with the pause window open, until the player resumes.
      await sleep(1500);
      const s = await raceState();
      assert.deepStrictEqual([s.paused, s.window], ['yes', 'pause'], JSON.stringify(s));
      assert.deepStrictEqual(await canvasSize(page), [w, h]);
      await resume();
    });
  }
  assert.deepStrictEqual(page.errors, []);
});
