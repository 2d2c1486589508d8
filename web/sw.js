// Keeps the page's files for play without a network. The version names the build: a new build
// brings a new worker, which fills a cache of its own and removes the old ones, so a page is
// never a mix of two builds.
'use strict';
var VERSION = '@VERSION@';
var CACHE = 'fizzwhirl-' + VERSION;
var FILES = @FILES@;

self.addEventListener('install', function (event) {
  // cache: 'no-cache': each file asked of the server again, so that none is an older build's
  // left in the browser's cache; a file the page has just loaded comes back as "not modified".
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('fizzwhirl-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's own files come from the cache (any address of the page, options and all, is
// index.html); anything else, a replay's address for one, goes to the network as before.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope).pathname;
  var name = url.pathname.indexOf(scope) === 0 ? url.pathname.slice(scope.length) : null;
  if (name === '' || request.mode === 'navigate') name = 'index.html';
  if (name === null || FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(request); });
  }));
});
