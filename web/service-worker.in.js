// The page's service worker: once the page has been visited, it runs
// without the network. At install every file of this version goes into a
// cache of its own; requests are answered from it (the folder's own address
// with its index.html; a file missing from it is kept there again), anything
// else from the network; when this version takes over, the caches of other
// versions of the page in this folder go.
'use strict';

// Written by the build: the version (the project's, and a digest of the
// files, so two builds that differ never share a cache) and the files of the
// page beside this script.
const release = @RELEASE@;

// The folder (the scope) is in the name: copies of the page in other folders
// of the same origin keep their own caches.
const prefix = `sweethearometer ${self.registration.scope} `;
const cacheName = prefix + release.version;
const page = new URL('index.html', self.registration.scope).href;
const files = new Set(release.files.map((file) => new URL(file, self.location).href));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Checked with the server, not taken from the browser's HTTP cache,
    // which may still hold the files of the version before.
    await cache.addAll(release.files.map((file) => new Request(file, { cache: 'no-cache' })));
    // The page reloads into the new version itself (page.js).
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const address = request.url.replace(/[?#].*$/, '');
  const key = address === self.registration.scope ? page : request;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const cached = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    if (cached) return cached;
    // One of this version's files gone from its cache (removed by the user,
    // or by the browser to make room, the service worker kept): answered
    // from the network, and fetched as at install to be kept again, so the
    // page goes on working offline.
    const file = typeof key === 'string' ? key : address;
    if (files.has(file)) event.waitUntil(cache.add(new Request(file, { cache: 'no-cache' })).catch(() => {}));
    return fetch(request);
  })());
});
