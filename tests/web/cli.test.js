// The web build under node against the native binary: one seed and one script give one
// run (the same summary and the same trace, frame by frame), and the command line's
// errors end the same way, with the same one line.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, WEB_JS, run, summaryOf, tempDir, spawnSync } = require('./support/game');

// Two scene dumps are the same text, but for a number in the last printed digit: the
// spinning wheels' rotations go through sine and cosine, which the C library computes
// (glibc natively, musl in the web build) and which may differ in the last bit.
function sameDump(native, web) {
  if (native === web) return;
  const NUMBER = /-?\d+(?:\.\d+)?(?:e[-+]?\d+)?/g;
  const at = [...native].findIndex((c, i) => c !== web[i]);
  const context = `native ${native.slice(Math.max(0, at - 200), at + 80)}\nweb    ${web.slice(Math.max(0, at - 200), at + 80)}`;
  assert.strictEqual(native.replace(NUMBER, '#'), web.replace(NUMBER, '#'), `scene dumps part at ${at}:\n${context}`);
  const a = native.match(NUMBER), b = web.match(NUMBER);
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === b[i]) continue;
    const x = Number(a[i]), y = Number(b[i]);
    assert.ok(Math.abs(x - y) <= 2e-6 * Math.max(1, Math.abs(x)), `scene dumps part at ${at}: ${a[i]} vs ${b[i]}\n${context}`);
  }
}

test('the same seed gives the same summary and trace as the native build', async (t) => {
  const dir = tempDir('same');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const script = path.join(dir, 'hall.script');
  // Through the hall into a race by taps and clicks, steering by keys and tilt.
  fs.writeFileSync(script, ['4 click RateBtn', '4.5 click ConfirmBtn', '6 click PlayBtn', '14 key Left down', '15 key Left up',
    '16 tilt 0.4', '18 tilt -0.4 0 -1', '20 tilt 0'].join('\n') + '\n');
  const cases = [
    { name: 'bot, seed 3, 60 s', args: ['--autopilot', '--seed', '3', '--seconds', '60'] },
    { name: 'bot, seed 7, 60 s', args: ['--autopilot', '--seed', '7', '--seconds', '60'] },
    // A crash, the game-over window and a repair on the way (this seed's run today).
    { name: 'bot, seed 9, 300 s', args: ['--autopilot', '--seed', '9', '--seconds', '300'], crashes: true },
    { name: 'script, seed 11', args: ['--script', script, '--seed', '11', '--seconds', '30'] },
    // Straight into the race: the scene holds every road part's generated art.
    { name: 'race scene, seed 5', args: ['--scene', 'Scene_Game', '--seed', '5', '--seconds', '20'] },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const traces = { native: path.join(dir, `${c.name}.native.jsonl`), web: path.join(dir, `${c.name}.web.jsonl`) };
      const dumps = { native: path.join(dir, `${c.name}.native.json`), web: path.join(dir, `${c.name}.web.json`) };
      const [n, w] = await Promise.all(['native', 'web'].map((kind) =>
        run(kind, ['--headless', '--summary', '--trace', traces[kind], '--dump-scene', dumps[kind], ...c.args])));
      assert.strictEqual(n.status, 0, n.stderr);
      assert.strictEqual(w.status, 0, w.stderr);
      const ns = summaryOf(n.stdout), ws = summaryOf(w.stdout);
      assert.deepStrictEqual(ws, ns);
      if (c.crashes) assert.ok(ns.crashes >= 1, `the run was meant to crash: ${JSON.stringify(ns)}`);
      const nt = fs.readFileSync(traces.native, 'utf8').split('\n');
      const wt = fs.readFileSync(traces.web, 'utf8').split('\n');
      assert.ok(nt.length > 1000);
      const first = nt.findIndex((line, i) => line !== wt[i]);
      assert.strictEqual(first, -1, `traces part at line ${first + 1}:\nnative ${nt[first]}\nweb    ${wt[first]}`);
      assert.strictEqual(wt.length, nt.length);
      // Every object the scene holds at the end, the generated art's bounds among them.
      sameDump(fs.readFileSync(dumps.native, 'utf8'), fs.readFileSync(dumps.web, 'utf8'));
    });
  }
});

test('command-line errors give the same one line and status', async (t) => {
  const dir = tempDir('errors');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const bad = path.join(dir, 'bad.script');
  fs.writeFileSync(bad, '1 click PlayBtn\n2 bogus\n');
  const cases = [
    { args: ['--fps', 'abc'], status: 2, line: /^highway: --fps expects a whole number .*"abc", which is not a decimal number$/ },
    { args: ['--seconds', '1e3'], status: 2, line: /^highway: --seconds expects .*"1e3"/ },
    { args: ['--seconds', 'nan'], status: 2, line: /^highway: --seconds expects .*"nan"/ },
    { args: ['--seed', '99999999999'], status: 2, line: /^highway: --seed expects .*out of range$/ },
    { args: ['--no-such-option'], status: 2, line: /^highway: The following argument was not expected: --no-such-option$/ },
    { args: ['--headless', '--script', bad], status: 2, line: /^highway: .*bad\.script: line 2: unknown verb "bogus"$/ },
    { args: ['--headless', '--script', path.join(dir, 'missing.script')], status: 2, line: /^highway: --script: .*missing\.script/ },
    { args: ['--save', ''], status: 2, line: /^highway: --save expects a file name, got an empty one$/ },
  ];
  // What node cannot give ends with a line that says so, not with a script error.
  const nodeOnly = [
    { args: ['--seconds', '1'], line: /^highway: cannot open the window: node has no page to draw in \(run with --headless/ },
    { args: ['--headless', '--screenshot', path.join(dir, 'x.png'), '--at', '1'], line: /^highway: --screenshot needs OpenGL: node has no WebGL$/ },
  ];
  await t.test('the README\'s node command, as written, and a missing WebAssembly file', async () => {
    const readme = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8').replace(/\n/g, ' ');
    const m = /`(node build\/web\/highway\.js [^`]*)`/.exec(readme);
    assert.ok(m, 'the README shows no node command');
    const args = m[1].split(/\s+/).slice(2);
    const [n, w] = await Promise.all([run('native', args), run('web', args)]);
    assert.strictEqual(w.status, 0, w.stderr);
    assert.deepStrictEqual(summaryOf(w.stdout), summaryOf(n.stdout));
    // Without its .wasm the script says so in one line.
    const lone = path.join(dir, 'lone');
    fs.mkdirSync(lone);
    fs.copyFileSync(WEB_JS, path.join(lone, 'highway.js'));
    const r = spawnSync(process.execPath, [path.join(lone, 'highway.js'), '--headless', '--seconds', '1'], { encoding: 'utf8' });
    assert.strictEqual(r.status, 1, r.stderr);
    assert.match(r.stderr, /^highway: cannot read .*lone\/highway\.wasm: ENOENT\n$/);
  });
  for (const c of nodeOnly) {
    await t.test(`under node: ${c.args.join(' ')}`, async () => {
      const w = await run('web', c.args);
      assert.strictEqual(w.status, 1, w.stderr);
      assert.strictEqual(w.stderr.trim().split('\n').length, 1, w.stderr);
      assert.match(w.stderr.trim(), c.line);
    });
  }
  for (const c of cases) {
    await t.test(c.args.join(' ') || '(empty)', async () => {
      const [n, w] = await Promise.all([run('native', c.args), run('web', c.args)]);
      assert.strictEqual(n.status, c.status, n.stderr);
      assert.strictEqual(w.status, c.status, w.stderr);
      assert.strictEqual(w.stderr, n.stderr);
      assert.match(w.stderr.split('\n')[0], c.line);
      assert.strictEqual(w.stdout, '');
    });
  }
  await t.test('--version and --help', async () => {
    for (const flag of ['--version', '--help']) {
      const [n, w] = await Promise.all([run('native', [flag]), run('web', [flag])]);
      assert.strictEqual(w.status, 0);
      assert.strictEqual(w.stdout, n.stdout);
    }
  });
});
