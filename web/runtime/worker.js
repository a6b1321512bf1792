// The game's thread: CPython with the engine (vandrel.js), running the script unchanged. The
// engine's web back-end calls `vandrelHost` for everything the page owns; a blocking call waits
// here with Atomics.wait while the page goes on.
"use strict";
importScripts("shared.js");

const S = VANDREL_SHARED;
let ctl, events, keys, padEvents, mouse = new Int32Array(3);
let windows = new Map(), nextWindow = 1;
let sound = null, lastDrain = 0;

function post(message, transfer) { self.postMessage(message, transfer || []); }

// Files fetched synchronously: a worker may, and the script may not start before they are there.
function fetchBytes(url) {
  const request = new XMLHttpRequest();
  request.open("GET", url, false);
  request.responseType = "arraybuffer";
  request.send();
  if (request.status !== 200) throw new Error(`${url}: HTTP ${request.status}`);
  return new Uint8Array(request.response);
}

self.vandrelHost = {
  createWindow(title, width, height) {
    const id = nextWindow++;
    windows.set(id, {width, height});
    post({type: "window", id, title, width, height});
    return id;
  },
  destroyWindow(id) {
    windows.delete(id);
    post({type: "close-window", id});
  },
  setTitle(id, title) { post({type: "title", id, title}); },
  resizeWindow(id, width, height) {
    const w = windows.get(id);
    if (!w) return;
    w.width = width;
    w.height = height;
    post({type: "resize", id, width, height});
  },
  windowSize(id) {
    const w = windows.get(id);
    return w ? [w.width, w.height] : [0, 0];
  },
  showCursor(show) { post({type: "cursor", show}); },
  present(id, rgba, width, height, place, bars) {
    // Frames the page has not drawn yet are not piled up: a slow page sees fewer frames, never
    // older ones.
    const stepping = Atomics.load(ctl, S.STEP_MODE) !== 0;
    if (!stepping && Atomics.load(ctl, S.FRAMES_IN_FLIGHT) >= 2) return;
    Atomics.add(ctl, S.FRAMES_IN_FLIGHT, 1);
    const copy = rgba.slice();
    post({type: "frame", id, width, height, place, bars, pixels: copy.buffer}, [copy.buffer]);
    if (!stepping) return;
    while (Atomics.load(ctl, S.STEPS) === 0) Atomics.wait(ctl, S.STEPS, 0, 100);
    Atomics.sub(ctl, S.STEPS, 1);
  },
  nextEvent() {
    const read = Atomics.load(ctl, S.EVENT_READ);
    if (read === Atomics.load(ctl, S.EVENT_WRITE)) return null;
    const slot = (read % S.EVENT_SLOTS) * 2;
    const event = [events[slot], events[slot + 1]];
    Atomics.store(ctl, S.EVENT_READ, read + 1);
    return event;
  },
  // The next gamepad change the page sent: [type, device, index, value] and, for a connection, the
  // pad's name in UTF-8.
  nextPadEvent() {
    const read = Atomics.load(ctl, S.PAD_READ);
    if (read === Atomics.load(ctl, S.PAD_WRITE)) return null;
    const at = (read % S.PAD_SLOTS) * S.PAD_SLOT_INTS;
    const fields = padEvents.slice(at, at + 4);
    const length = Math.max(0, Math.min(padEvents[at + 4], S.PAD_NAME_BYTES - 1));
    const name = new Uint8Array(padEvents.buffer, S.PAD_EVENTS_BYTE + (at + 5) * 4, length).slice();
    Atomics.store(ctl, S.PAD_READ, read + 1);
    return {fields, name};
  },
  keyboard() { return keys; },
  mouse() {
    mouse[0] = Atomics.load(ctl, S.MOUSE_X);
    mouse[1] = Atomics.load(ctl, S.MOUSE_Y);
    mouse[2] = Atomics.load(ctl, S.BUTTONS);
    return mouse;
  },
  sleep(ms) { Atomics.wait(ctl, S.SLEEP, 0, ms); },

  openAudio() {
    if (!sound) {
      const buffer = new SharedArrayBuffer(S.ringBytes());
      sound = S.ringViews(buffer);
      post({type: "audio", buffer});
    }
    lastDrain = performance.now();
    return 1;
  },
  closeAudio() {},
  // Samples the ring should take now: enough to stay 0.1 s ahead of the playing position. Before
  // the page may play sound (browsers wait for a click or key), the samples are let go at the
  // rate they would have played, so that sounds still end on time.
  audioRoom() {
    const header = sound.header;
    const now = performance.now();
    if (!Atomics.load(ctl, S.AUDIO_RUNNING)) {
      const due = Math.floor((now - lastDrain) * S.RATE * 2 / 1000) & ~1;
      if (due > 0) {
        const write = Atomics.load(header, 0);
        Atomics.store(header, 1, Math.min(write, Atomics.load(header, 1) + due));
        lastDrain = now;
      }
    } else {
      lastDrain = now;
    }
    const queued = Atomics.load(header, 0) - Atomics.load(header, 1);
    return Math.max(0, Math.round(S.RATE * 2 * 0.1) - queued);
  },
  audioWrite(samples) {
    const {header, ring, mixed} = sound;
    let write = Atomics.load(header, 0);
    let recorded = header[3];
    for (let i = 0; i < samples.length; ++i) {
      ring[(write + i) % ring.length] = samples[i];
      if (recorded < mixed.length) mixed[recorded++] = samples[i];
    }
    header[3] = recorded;
    Atomics.store(header, 0, write + samples.length);
  },

  // A file the player should get (a screenshot): the page offers it as a download.
  offerFile(path) {
    try {
      const bytes = FS.readFile(path);
      post({type: "download", name: PATH.basename(path), bytes}, [bytes.buffer]);
    } catch (error) {
      post({type: "err", line: `offering ${path}: ${error}`});
    }
  },

  messageBox(title, text, yesNo) {
    Atomics.store(ctl, S.DIALOG, 0);
    post({type: "dialog", title, text, yesNo});
    while (Atomics.load(ctl, S.DIALOG) === 0) Atomics.wait(ctl, S.DIALOG, 0, 50);
    return Atomics.load(ctl, S.DIALOG);
  },
};

// Files the game writes in its folder go to the page as they are closed, renamed or removed,
// whatever wrote them (the engine's save files, the level editor, Python's own open()); the page
// keeps them in the browser's storage, so that they are there after a reload. (This thread cannot:
// the game never gives its event loop a turn, so IndexedDB would never answer here.)
const GAME = "/game/";
function remember(path, bytes) {
  post({type: "keep", path, bytes}, bytes ? [bytes.buffer] : []);
}
function keepWrites() {
  const full = (path) => PATH.normalize(path.startsWith("/") ? path : `${FS.cwd()}/${path}`);
  // Keeping must never break the game's own file operation, so its failures are only reported.
  const keep = (path, read) => {
    try {
      if (path.startsWith(GAME)) remember(path, read ? FS.readFile(path) : null);
    } catch (error) {
      post({type: "err", line: `keeping ${path}: ${error}`});
    }
  };
  const close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    const path = stream.path, written = (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
    const result = close.apply(this, arguments);
    if (written && path) keep(full(path), true);
    return result;
  };
  FS.rename = function (from, to) {
    const source = full(from), target = full(to);
    const result = rename.apply(this, arguments);
    keep(source, false);
    keep(target, true);
    return result;
  };
  FS.unlink = function (path) {
    const target = full(path);
    const result = unlink.apply(this, arguments);
    keep(target, false);
    return result;
  };
}

self.onunhandledrejection = (event) => post({type: "exit", code: -1, reason: String(event.reason)});
self.onerror = (message) => post({type: "exit", code: -1, reason: String(message)});

self.onmessage = (message) => {
  if (message.data.type !== "start") return;
  const {input, script, files, root, saved} = message.data;
  ctl = new Int32Array(input, 0, 64);
  events = new Int32Array(input, S.EVENTS_BYTE, S.EVENT_SLOTS * 2);
  keys = new Uint8Array(input, S.KEYS_BYTE, S.KEY_COUNT);
  padEvents = new Int32Array(input, S.PAD_EVENTS_BYTE, S.PAD_SLOTS * S.PAD_SLOT_INTS);

  self.Module = {
    arguments: [script],
    preRun: [() => {
      ENV.PYTHONDONTWRITEBYTECODE = "1";
      FS.mkdirTree("/game");
      for (const name of files) {
        const folder = name.split("/").slice(0, -1).join("/");
        if (folder) FS.mkdirTree(`/game/${folder}`);
        FS.writeFile(`/game/${name}`, fetchBytes(`${root}/${name}`));
      }
      FS.chdir("/game");
      // Files the game saved on an earlier visit replace the packaged ones.
      for (const [path, bytes] of saved) {
        FS.mkdirTree(path.split("/").slice(0, -1).join("/"));
        FS.writeFile(path, bytes);
      }
      keepWrites();
    }],
    print: line => post({type: "out", line}),
    printErr: line => post({type: "err", line}),
    onExit: code => post({type: "exit", code}),
    onAbort: reason => post({type: "exit", code: -1, reason: String(reason)}),
  };
  importScripts("vandrel.js");
};
