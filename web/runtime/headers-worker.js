// For hosts that cannot send headers of their own (GitHub Pages, for one): this service worker
// answers the page's requests to its own site from the network, adding the headers that give the
// page cross-origin isolation, without which it cannot share memory with the game's worker. It
// must sit beside index.html, since a service worker only reaches the pages at or below its own
// folder. The page registers it and reloads once it is active (runtime/page.js).
"use strict";

const ISOLATION = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
  "Cross-Origin-Resource-Policy": "same-origin",
};

self.addEventListener("install", () => self.skipWaiting());
// Takes the open page at once, so that its reload is already answered from here.
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  // Only the site's own files; anything else goes on as the browser would send it. A request that
  // may only be answered from the cache cannot be fetched again here.
  if (new URL(request.url).origin !== self.location.origin) return;
  if (request.cache === "only-if-cached" && request.mode !== "same-origin") return;
  event.respondWith(fetch(request).then(withIsolation));
});

function withIsolation(response) {
  // Opaque answers (a redirect the browser follows itself) have no headers that could change.
  if (response.status === 0) return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(ISOLATION)) headers.set(name, value);
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}
