// What a first visit costs on a mobile link, measured in headless Chromium with a new
// profile each time (nothing cached): the bytes the server sends until the service worker
// holds the game (the page, the game, the manifest, the icons and the worker's own
// fetches), and the times from navigation to the game's first frame (the loading scene)
// and to the hall's, on throttled links. The loading scene hands over after at least 99
// frames and 1.5 s by design, so the hall follows the first frame by 3.15 s or more (more
// where the browser draws fewer than 60 frames a second, as software WebGL here does).
// The server sends the build's .br copies, as the README says to serve them.
//   node bench/web_first_visit.js [RUNS]      (after scripts/web.sh; prints JSON lines)
'use strict';
const path = require('node:path');
const { Browser, serve } = require(path.join(__dirname, '../tests/web/support/browser'));

const LINKS = [
  { name: '9 Mbps / 60 ms', down: 9e6, up: 3e6, latency: 60 },
  { name: '1.6 Mbps / 150 ms', down: 1.6e6, up: 0.75e6, latency: 150 },
  { name: 'unthrottled', down: 0, up: 0, latency: 0 },
];

(async () => {
  const runs = Number(process.argv[2] || 3);
  const out = (o) => console.log(JSON.stringify(o));
  for (const link of LINKS) {
    const times = [], firsts = [];
    let bytes = 0;
    for (let i = 0; i < runs; ++i) {
      const server = await serve();
      const browser = await Browser.launch({});
      try {
        const page = await browser.newPage();
        await page.send('Network.enable');
        await page.send('Network.emulateNetworkConditions', {
          offline: false, latency: link.latency,
          downloadThroughput: link.down ? link.down / 8 : -1, uploadThroughput: link.up ? link.up / 8 : -1,
        });
        await page.setViewport(780, 360, 3);
        await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
        await page.waitFor('!!document.body.dataset.hallMs', 180000, 'the hall');
        times.push(Number(await page.evaluate('document.body.dataset.hallMs')));
        firsts.push(Number(await page.evaluate('document.body.dataset.firstFrameMs')));
        await page.waitFor("document.body.dataset.offline === 'ready'", 180000, 'the service worker');
        bytes = server.sent;
      } finally {
        await browser.close();
        await server.stop();
      }
    }
    const spread = (v) => {
      v.sort((a, b) => a - b);
      return { median: v[Math.floor(v.length / 2)], min: v[0], max: v[v.length - 1] };
    };
    out({ link: link.name, firstFrameMs: spread(firsts), firstHallFrameMs: spread(times), firstVisitKB: Math.round(bytes / 102.4) / 10 });
  }
})().catch((e) => { console.error(e); process.exit(1); });
