// The page offline: once it has been opened over HTTP(S), its files are served from a cache named by the build, and
// a new build's worker fills a new cache and drops the old ones.
"use strict";
const VERSION = "@VERSION@";
const FILES = "@FILES@";
const CACHE = "rlc-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("rlc-") && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The cache first, so that the page opens with the network gone; the address's fragment never reaches here.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
