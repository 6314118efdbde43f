// The browser build carries only the fonts' characters that the game's texts use: every
// text the game shows, in every window of the hall and the race, at the end of runs
// through crashes, game over, repairs and every car of the car choice, has its glyphs in
// the font the build embeds.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, run, tempDir, spawnSync } = require('./support/game');

// The interface font and the CJK font its missing characters come from, as the build
// embeds them and as the machine has them.
const SUBSETS = ['DejaVuSans-Bold.ttf', 'wqy-microhei.ttf'].map((f) => path.join(ROOT, 'build/web-obj/font', f));
const FULLS = ['/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'];

// The code points the font files map to glyphs (read by Debian's fontTools; the first
// font of a collection, as the game reads it).
function codepoints(files) {
  const r = spawnSync('/usr/bin/python3', ['-c', `
import sys
from fontTools.ttLib import TTFont
print(" ".join(str(c) for f in sys.argv[1:] for c in TTFont(f, fontNumber=0).getBestCmap()))`, ...files], { encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  return new Set(r.stdout.trim().split(' ').map(Number));
}

// Every label's text in a scene dump: [{path, text}].
function texts(dump) {
  return dump.flatMap((o) => o.components.filter((c) => typeof c.text === 'string').map((c) => ({ path: o.path, text: c.text })));
}

test('every text the game shows has its glyphs in the embedded font', async (t) => {
  const dir = tempDir('glyphs');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const script = (name, lines) => {
    const file = path.join(dir, `${name}.script`);
    fs.writeFileSync(file, lines.join('\n') + '\n');
    return file;
  };
  // Each run ends with a dump of every loaded object, shown or not: the windows that are
  // closed hold their texts too. The texts that change (car names and prices, counts,
  // notices) are caught at different moments.
  const runs = [
    { name: 'the hall', args: ['--seconds', '5'] },
    ...[1, 2, 3, 4, 5, 6, 7].map((n) => ({
      name: `car choice, car ${n + 1}`,
      args: ['--seconds', String(6 + n * 0.5), '--script',
        script(`choose${n}`, ['4 click CarBtn', ...Array.from({ length: n }, (_, i) => `${(5 + i * 0.5).toFixed(1)} click RightBtn`)])],
    })),
    { name: 'the hall\'s other windows', args: ['--seconds', '9', '--script',
      script('windows', ['4 click SetBtn', '5 click BackBtn', '5.5 click RecordsBtn', '6.5 click BackBtn', '7 click MoreGameBtn', '7.5 click RateBtn'])] },
    { name: 'a paused race', args: ['--scene', 'Scene_Game', '--seconds', '12', '--script', script('pause', ['10 click PauseBtn'])] },
    ...[20, 60, 120, 180, 240, 300].map((s) => ({ name: `the bot, seed 9, ${s} s`, args: ['--autopilot', '--seed', '9', '--seconds', String(s)] })),
  ];
  const have = codepoints(SUBSETS);
  const full = codepoints(FULLS);
  const missing = new Map();
  let count = 0;
  for (const r of runs) {
    const file = path.join(dir, 'dump.json');
    const out = await run('native', ['--headless', '--dump-scene', file, ...r.args]);
    assert.strictEqual(out.status, 0, `${r.name}: ${out.stderr}`);
    for (const { path: where, text } of texts(JSON.parse(fs.readFileSync(file, 'utf8')))) {
      ++count;
      for (const ch of text) {
        const cp = ch.codePointAt(0);
        // Line breaks are not drawn; a character neither whole font has is '?' everywhere.
        if (cp < 0x20 || !full.has(cp) || have.has(cp)) continue;
        if (!missing.has(ch)) missing.set(ch, `${where} in ${r.name}: ${JSON.stringify(text)}`);
      }
    }
  }
  assert.ok(count > 200, `only ${count} texts seen`);
  assert.deepStrictEqual([...missing].map(([ch, where]) => `U+${ch.codePointAt(0).toString(16).toUpperCase()} (${where})`), []);
  // The point of it: a small fraction of the whole font.
  for (let i = 0; i < SUBSETS.length; ++i) assert.ok(fs.statSync(SUBSETS[i]).size < fs.statSync(FULLS[i]).size / 10);
});
