// The browser version's figures, measured in headless Chromium (software WebGL 2): the
// start-up (the page's first game frame after navigation), the frame rate of a race at
// device pixel ratios 1, 2 and 3 (with the page's pixel cap, and without it for
// comparison), and the WebAssembly heap after 20 s. Prints one JSON line per measurement.
//   node bench/web_page.js            (after scripts/web.sh; the machine's load counts)
'use strict';
const path = require('node:path');
const { Browser, serve } = require(path.join(__dirname, '../tests/web/support/browser'));
const { findTapPoint } = require(path.join(__dirname, '../tests/web/support/game'));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Frames the page shows per second over `ms`, counted by the browser's animation frames
// (the game draws once in each).
const FPS = (ms) => `new Promise(r => { let n = 0; const t = performance.now();
  function f() { n++; if (performance.now() - t < ${ms}) requestAnimationFrame(f); else r(n * 1000 / (performance.now() - t)); }
  requestAnimationFrame(f); })`;

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await Browser.launch({});
  const out = (o) => console.log(JSON.stringify(o));
  try {
    // The game's own window size, then where PLAY is (tapping the native game).
    let page = await browser.newPage();
    await page.goto(base);
    await page.waitFor('!!document.body.dataset.shape', 90000);
    const [w, h] = (await page.evaluate('document.body.dataset.shape')).split('x').map(Number);
    await page.send('Page.close');
    const play = await findTapPoint({ width: w, height: h, tapAt: 4, seconds: 7, hit: (s) => s && s.runs >= 1 });

    for (const [dpr, capped] of [[1, true], [2, true], [3, true], [2, false], [3, false]]) {
      page = await browser.newPage();
      await page.setViewport(w, h, dpr);
      await page.goto(`${base}?seed=3${capped ? '' : '&maxpixels=0'}`);
      await page.waitFor("document.body.dataset.scene === 'Scene_UI'", 90000);
      const firstFrameMs = Number(await page.evaluate('document.body.dataset.firstFrameMs'));
      await sleep(1500);
      await page.tap(play.x, play.y);
      await page.waitFor("document.body.dataset.scene === 'Scene_Game'", 30000);
      await sleep(6000);  // the countdown, and the car up to speed
      const fps = await page.evaluate(FPS(10000));
      const canvas = await page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
      const heapMb = (await page.evaluate('Module.HEAP8.length')) / 1048576;
      out({ dpr, capped, canvas: canvas.join('x'), firstFrameMs, raceFps: Math.round(fps * 10) / 10, wasmHeapMb: Math.round(heapMb * 10) / 10 });
      await page.send('Page.close');
    }
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
