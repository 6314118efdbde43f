// The game's service worker: the game's files are kept in a cache named after their
// content, so the game starts and plays with no network. The build writes the file list
// with each file's SHA-256 below (web/finish_build.js); a build with other files is
// another worker, which the browser installs beside the running one and which takes over
// on the next visit, once no page of the old one is open. A file that does not match its
// hash is never cached: a half-finished upload on the server cannot break an install.
'use strict';

const FILES = self.HIGHWAY_FILES || {};  // {name: sha256 hex}
const VERSION = self.HIGHWAY_VERSION || 'dev';
const CACHE = 'highway-' + VERSION;
const PREFIX = 'highway-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function matches(response, hash) {
  if (!response.ok) return false;
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === hash;
}

// The file as the page just loaded it (the browser's HTTP cache: no second download),
// else from the server past every cache (the content's hash in the address).
async function fetchChecked(name, hash) {
  const kept = await fetch(name, { cache: 'force-cache' }).catch(() => null);
  if (kept && await matches(kept, hash)) return kept;
  const fresh = await fetch(`${name}?v=${hash.slice(0, 16)}`, { cache: 'no-store' });
  if (!await matches(fresh, hash)) throw new Error(`${name}: the server's file does not match this build`);
  return fresh;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const names = Object.keys(FILES);
    const responses = await Promise.all(names.map((n) => fetchChecked(n, FILES[n])));
    await Promise.all(names.map((n, i) => cache.put(new URL(n, self.registration.scope).href, responses[i])));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
  })());
});

// The game's own files come from the cache; anything else (the online board) goes to the
// network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === 'board.json') {
    // Asked at every start: offline, the answer is that no board is reached now (the
    // game keeps the board it knows and queues its uploads).
    event.respondWith(fetch(request).catch(() => new Response('{"board": false}', {
      headers: { 'Content-Type': 'application/json' },
    })));
    return;
  }
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(new URL(name, scope).href);
    return hit || fetch(request);
  })());
});
