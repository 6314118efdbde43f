// The web page around the game: the save folder in IndexedDB, the first tap (sound,
// fullscreen, orientation lock, the motion permission iOS asks for), the back gesture,
// the wake lock, tilt from the device's motion, and the arguments the game starts with.
// The game calls the Module.highway* functions below (engine/platform/web_page.cpp).
'use strict';

var Module = (function () {
  var SAVE_DIR = '/save';
  var params = new URLSearchParams(location.search);
  var body = document.body;

  // --- arguments: the save in IndexedDB, and the few options a link may choose ---------
  // Only these: a link must not point the game at other files or change what it records.
  var args = ['--save', SAVE_DIR + '/prefs.sqlite3'];
  var seed = params.get('seed');
  if (seed !== null && /^-?[0-9]{1,10}$/.test(seed)) args.push('--seed', seed);
  var scene = params.get('scene');
  if (scene === 'Scene_UI' || scene === 'Scene_Game') args.push('--scene', scene);
  if (params.has('autopilot')) args.push('--autopilot');
  // The online board: a page that highway-board serves plays on that board, its own
  // origin (asked before the game starts; any other server answers no board).
  function findBoard() {
    if (typeof fetch === 'undefined' || !/^https?:$/.test(location.protocol)) return;
    Module.addRunDependency('highway-board');
    var done = false;
    function go(found) {
      if (done) return;
      done = true;
      if (found) args.push('--board', location.origin);
      Module.removeRunDependency('highway-board');
    }
    setTimeout(function () { go(false); }, 2000);
    // board.json is in every build ("no board"); highway-board answers it itself.
    fetch(new URL('board.json', location.href).href, { cache: 'no-store' }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (j) {
      go(!!(j && j.board === true));
    }).catch(function () { go(false); });
  }
  // For measuring only: ?maxpixels=0 draws at the full device pixel ratio.
  var maxPixels = params.get('maxpixels') === '0' ? [0, 0] : null;

  function fail(why) {
    body.classList.add('failed');
    document.getElementById('why').textContent = why;
  }

  // --- the save folder: IndexedDB, read before the game starts, written on every commit --
  // Only the tab that owns the save (below) writes it, so the files one tab has in memory
  // never overwrite what another tab committed.
  var syncing = false, syncAgain = false, mounted = false, owner = false, afterSync = [];
  function writeSaves(then) {
    if (typeof then === 'function') afterSync.push(then);
    if (!mounted || !owner) { runAfterSync(); return; }
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Highway: the save could not be written to the browser storage', err);
      if (syncAgain) { syncAgain = false; writeSaves(); return; }
      runAfterSync();
    });
  }
  function runAfterSync() {
    var list = afterSync;
    afterSync = [];
    list.forEach(function (f) { f(); });
  }
  function mountSaves(done) {
    var FS = Module.FS;
    try { FS.mkdir(SAVE_DIR); } catch (e) { /* there already */ }
    try {
      FS.mount(FS.filesystems.IDBFS, {}, SAVE_DIR);
    } catch (e) {
      console.warn('Highway: no browser storage, progress lasts this visit only', e);
      done();
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('Highway: the stored save could not be read', err);
      mounted = true;
      done();
    });
  }

  // --- one tab owns the save -----------------------------------------------------------------
  // A Web Lock held for as long as the tab plays. A second tab does not start the game: it
  // says the game is open elsewhere and offers to take over. Taking over asks the owner
  // (BroadcastChannel) to write its save out, stop and let go; the new owner then reads the
  // save as the old one left it. An owner that does not answer (a frozen tab, which wrote
  // its save when it was hidden) has the lock taken from it after a few seconds.
  var LOCK = 'highway-save', TAKEOVER_FLAG = 'highway-take-over';
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('highway') : null;
  var letGo = null;
  function showElsewhere() {
    body.classList.add('elsewhere');
    body.dataset.save = 'elsewhere';
  }
  function stopPlaying() {
    owner = false;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.suspend) ctx.suspend().catch(function () {});
    showElsewhere();
  }
  function holdLock(start) {
    return function (lock) {
      if (!lock) return undefined;
      owner = true;
      body.classList.remove('elsewhere');
      body.dataset.save = 'owner';
      start();
      return new Promise(function (resolve) { letGo = resolve; });
    };
  }
  function lockLost(e) {
    // The lock was taken (or never to be had): this tab writes nothing from now on.
    if (owner) stopPlaying();
    if (e && e.name !== 'AbortError') console.warn('Highway: the save lock failed', e);
  }
  function takeOver(start) {
    if (channel) channel.postMessage({ type: 'take-over' });
    var granted = false;
    var begin = function () { if (!granted) { granted = true; start(); } };
    navigator.locks.request(LOCK, holdLock(begin)).catch(lockLost);
    setTimeout(function () {
      if (!granted) navigator.locks.request(LOCK, { steal: true }, holdLock(begin)).catch(lockLost);
    }, 4000);
  }
  if (channel) {
    channel.onmessage = function (e) {
      if (!e.data || e.data.type !== 'take-over' || !owner || !letGo) return;
      // Everything committed goes to IndexedDB first; then the other tab may read it.
      writeSaves(function () {
        var release = letGo;
        letGo = null;
        stopPlaying();
        release();
      });
    };
  }
  // Before the game starts: own the save (or wait to be given it), then read it.
  function claimSave() {
    Module.addRunDependency('highway-saves');
    var start = function () { mountSaves(function () { Module.removeRunDependency('highway-saves'); }); };
    if (!navigator.locks) { owner = true; start(); return; }
    var wanted = false;
    try { wanted = sessionStorage.getItem(TAKEOVER_FLAG) === '1'; sessionStorage.removeItem(TAKEOVER_FLAG); } catch (e) { /* no storage */ }
    // A reload's old page may hold the lock for a moment after the new one starts: asked
    // again a few times before the game counts as open elsewhere.
    var tries = 0;
    var ask = function () {
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) return holdLock(start)(lock);
        if (wanted) takeOver(start);
        else if (++tries < 8) setTimeout(ask, 250);
        else showElsewhere();
        return undefined;
      }).catch(lockLost);
    };
    ask();
    document.getElementById('playHere').addEventListener('click', function () {
      // A tab that played before has an old copy of the save in memory: it starts afresh.
      if (mounted) {
        try { sessionStorage.setItem(TAKEOVER_FLAG, '1'); } catch (e) { /* no storage */ }
        location.reload();
        return;
      }
      body.classList.remove('elsewhere');
      body.dataset.save = 'taking-over';
      takeOver(start);
    });
  }

  // --- away: the player left (tab hidden, focus lost, page put away, phone turned) --------
  // The game reads these at its next frame: out of focus, a running race pauses as its
  // pause button pauses it. A hidden tab runs no frames, so the count tells the game about a
  // leaving that was over before it could see it. Leaving also writes the save out.
  var hidden = false, blurred = false, turned = false, awayNow = false;
  var turnedQuery = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  var wideQuery = window.matchMedia('(orientation: landscape) and (pointer: coarse)');
  function updateAway() {
    var landscape = body.classList.contains('landscape'), portrait = body.classList.contains('portrait');
    turned = (landscape && turnedQuery.matches) || (portrait && wideQuery.matches);
    var now = hidden || blurred || turned;
    if (now && !awayNow) {
      Module.highwayAwayCount = (Module.highwayAwayCount | 0) + 1;
      writeSaves();
    }
    awayNow = now;
    Module.highwayAwayNow = now;
    body.dataset.away = now ? 'yes' : 'no';
  }
  document.addEventListener('visibilitychange', function () {
    hidden = document.visibilityState === 'hidden';
    updateAway();
    if (!hidden && wakeWanted) requestWakeLock();
  });
  window.addEventListener('blur', function () { blurred = true; updateAway(); });
  window.addEventListener('focus', function () { blurred = false; updateAway(); });
  window.addEventListener('pagehide', function () { hidden = true; updateAway(); writeSaves(); });
  window.addEventListener('pageshow', function () { hidden = document.visibilityState === 'hidden'; updateAway(); });
  document.addEventListener('freeze', function () { hidden = true; updateAway(); });
  document.addEventListener('resume', function () { hidden = document.visibilityState === 'hidden'; updateAway(); });
  [turnedQuery, wideQuery].forEach(function (q) {
    if (q.addEventListener) q.addEventListener('change', updateAway);
    else if (q.addListener) q.addListener(updateAway);
  });

  // --- wake lock: the screen stays on while the game wants it ------------------------------
  var wakeWanted = false, wakeLock = null;
  function requestWakeLock() {
    if (!('wakeLock' in navigator) || wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      body.dataset.awake = 'yes';
      lock.addEventListener('release', function () { wakeLock = null; body.dataset.awake = 'no'; });
      if (!wakeWanted) lock.release();
    }, function () { /* refused (no user gesture yet, or a policy): asked again on the next tap */ });
  }
  function keepAwake(on) {
    wakeWanted = on;
    if (on) requestWakeLock();
    else if (wakeLock) wakeLock.release();
  }

  // --- tilt: the device's motion, turned into the screen's axes in g -----------------------
  var tilt = null;
  var iOS = /iPad|iPhone|iPod/.test(navigator.userAgent) || (/Macintosh/.test(navigator.userAgent) && navigator.maxTouchPoints > 1);
  var askMotion = typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function';
  function onMotion(e) {
    var a = e.accelerationIncludingGravity;
    if (!a || a.x === null) return;
    // Android reports the reaction to gravity (+9.8 up out of a screen lying flat), iOS
    // the opposite; the game wants gravity itself, in g (flat on a table: z = -1).
    var s = iOS ? 1 / 9.80665 : -1 / 9.80665;
    var angle = ((screen.orientation && screen.orientation.angle) || window.orientation || 0) * Math.PI / 180;
    var c = Math.cos(angle), n = Math.sin(angle);
    var x = a.x * s, y = a.y * s;
    tilt = [x * c - y * n, x * n + y * c, a.z * s];
    Module.highwayTilt = tilt;
  }
  window.addEventListener('devicemotion', onMotion);

  // --- the first tap: sound, fullscreen and orientation, motion permission ----------------
  var touchDevice = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  function unlockSound() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(function () {});
  }
  function firstTap() {
    if (askMotion) {
      DeviceMotionEvent.requestPermission().then(function () {}, function () { /* steer with the buttons */ });
    }
    if (!touchDevice) return;
    var root = document.documentElement;
    var full = root.requestFullscreen || root.webkitRequestFullscreen;
    var lockOrientation = function () {
      if (screen.orientation && screen.orientation.lock) {
        screen.orientation.lock(body.classList.contains('landscape') ? 'landscape' : 'portrait').catch(function () {});
      }
    };
    if (full && !document.fullscreenElement) {
      var p = full.call(root, { navigationUI: 'hide' });
      if (p && p.then) p.then(lockOrientation, function () {});
    } else {
      lockOrientation();
    }
  }
  // Browsers let a page start sound or go fullscreen only in answer to the events that
  // count as the user's activation: a finger's lift (not its touch), a click, a key.
  var tapped = false;
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, function () {
      unlockSound();
      if (wakeWanted && !wakeLock) requestWakeLock();
      if (tapped) return;
      tapped = true;
      firstTap();
    }, { capture: true, passive: true });
  });

  // --- back: the tab's back gesture is the game's back key -------------------------------
  // One history step of our own is kept on top; going back takes it and puts it back.
  history.pushState({ highway: true }, '');
  window.addEventListener('popstate', function () {
    Module.highwayBackPresses = (Module.highwayBackPresses | 0) + 1;
    history.pushState({ highway: true }, '');
  });

  return {
    arguments: args,
    canvas: document.getElementById('canvas'),
    preRun: [claimSave, findBoard],
    onRuntimeInitialized: function () {
      // The game's files are in and compiled: the start-up figures count from here too.
      body.dataset.runtimeMs = String(Math.round(performance.now()));
      body.classList.add('running');
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) { fail(String(what)); },
    highwayMaxPixels: maxPixels,
    highwayBackPresses: 0,
    highwayTilt: null,
    highwayKeepAwake: keepAwake,
    highwaySavesCommitted: writeSaves,
    // The game's own window shape: a wide one asks an upright phone to turn.
    highwayShape: function (w, h) {
      body.classList.toggle('landscape', w > h);
      body.classList.toggle('portrait', w <= h);
      body.dataset.shape = w + 'x' + h;
      updateAway();
    },
    highwayAwayCount: 0,
    highwayAwayNow: false,
    // A race's time stands still (paused), or runs again.
    highwayPaused: function (paused) { body.dataset.paused = paused ? 'yes' : 'no'; },
    highwayScene: function (name) {
      // The first frame's time since the page began to load: the start-up figure.
      if (!body.dataset.firstFrameMs) body.dataset.firstFrameMs = String(Math.round(performance.now()));
      // And the hall's first frame: what a player waits for.
      if (name === 'Scene_UI' && !body.dataset.hallMs) body.dataset.hallMs = String(Math.round(performance.now()));
      body.dataset.scene = name;
    },
    // The game has ended (the back key from the main menu): the tab goes back where it came from.
    highwayEnded: function () {
      writeSaves();
      body.classList.add('ended');
      history.go(-2);
    },
  };
})();

// --- offline: the service worker keeps the game's files (web/sw.js) -------------------------
// Registered once the game has loaded, so that its own downloads come first; the worker
// then takes the files from the browser's HTTP cache. A page served without one (file://,
// a browser without workers, plain HTTP from another machine) plays online only.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      // Every visit asks the server for a newer build; it installs beside this one and
      // takes over on the next visit.
      registration.update().catch(function () { /* offline: the next visit asks again */ });
      return navigator.serviceWorker.ready;
    }).then(function () {
      document.body.dataset.offline = 'ready';
    }, function (e) {
      console.warn('Highway: no offline play', e);
    });
  });
}

if (typeof WebAssembly !== 'object') {
  document.getElementById('failed').style.display = 'flex';
}
