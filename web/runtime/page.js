// The page's side: the canvas the frames reach, the keyboard and mouse the game reads, the sound
// output, dialogs for message boxes and the storage that keeps saved files. window.vandrelPage
// holds the counters a test or a curious player can read.
"use strict";

(() => {
  const S = VANDREL_SHARED;
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const offscreen = document.createElement("canvas");
  const log = document.getElementById("log");
  const status = document.getElementById("status");
  const config = JSON.parse(document.getElementById("game").textContent);

  // Session storage may be refused (a sandboxed frame); then isolation is simply not retried.
  const ISOLATION_TRIED = "vandrel-isolation-tried";
  const recall = (key) => { try { return sessionStorage.getItem(key) !== null; } catch (e) { return true; } };
  const remember = (key) => { try { sessionStorage.setItem(key, "1"); } catch (e) { /* not kept */ } };
  const forget = (key) => { try { sessionStorage.removeItem(key); } catch (e) { /* not kept */ } };

  const page = window.vandrelPage = {framesShown: 0, firstFrameMs: null, exited: null, lines: [], audio: null};
  if (!window.crossOriginIsolated) {
    isolate();
    return;
  }
  forget(ISOLATION_TRIED);

  // ---- Isolation on hosts that send no headers ------------------------------------------------
  // The folder's service worker (headers-worker.js, beside index.html) adds the headers to every
  // answer of the site; it takes effect from the next load, so the page reloads once it is active.
  // Tried once per tab session: a page still not isolated after that says why instead of looping.
  function isolate() {
    const explain = "This page must be served with the headers Cross-Origin-Opener-Policy: same-origin and " +
                    "Cross-Origin-Embedder-Policy: require-corp, or over https (or from 127.0.0.1) so that " +
                    "its service worker can add them.";
    if (!navigator.serviceWorker || !window.isSecureContext || recall(ISOLATION_TRIED)) {
      status.textContent = explain;
      return;
    }
    remember(ISOLATION_TRIED);
    status.textContent = "Loading...";
    navigator.serviceWorker.register(new URL("headers-worker.js", location.href).href)
      .then(() => navigator.serviceWorker.ready)
      .then(() => location.reload())
      .catch((error) => { status.textContent = `${explain} (${error})`; });
  }

  const input = new SharedArrayBuffer(S.INPUT_BYTES);
  const ctl = new Int32Array(input, 0, 64);
  const events = new Int32Array(input, S.EVENTS_BYTE, S.EVENT_SLOTS * 2);
  const keys = new Uint8Array(input, S.KEYS_BYTE, S.KEY_COUNT);
  const padEvents = new Int32Array(input, S.PAD_EVENTS_BYTE, S.PAD_SLOTS * S.PAD_SLOT_INTS);

  function send(type, value) {
    const write = Atomics.load(ctl, S.EVENT_WRITE);
    if (write - Atomics.load(ctl, S.EVENT_READ) >= S.EVENT_SLOTS) return;  // the game is not reading
    const slot = (write % S.EVENT_SLOTS) * 2;
    events[slot] = type;
    events[slot + 1] = value;
    Atomics.store(ctl, S.EVENT_WRITE, write + 1);
  }

  // KeyboardEvent.code to the USB usage id of the physical key.
  const usage = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
    Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74,
    PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81,
    ArrowUp: 82, NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
    NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, ControlLeft: 224, ShiftLeft: 225, AltLeft: 226,
    MetaLeft: 227, ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231,
  };
  for (let i = 0; i < 26; ++i) usage["Key" + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) usage["Digit" + i] = 29 + i;
  usage.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) usage["F" + i] = 57 + i;
  for (let i = 1; i <= 9; ++i) usage["Numpad" + i] = 88 + i;

  let dialogOpen = false;
  function key(event, down) {
    if (dialogOpen) return;
    startSound();
    const id = usage[event.code];
    if (id === undefined) return;
    event.preventDefault();
    if (down && !event.repeat && !keys[id]) send(S.KEY_DOWN, id);
    if (!down && keys[id]) send(S.KEY_UP, id);
    keys[id] = down ? 1 : 0;
  }
  window.addEventListener("keydown", e => key(e, true));
  window.addEventListener("keyup", e => key(e, false));
  window.addEventListener("blur", () => { keys.fill(0); Atomics.store(ctl, S.BUTTONS, 0); send(S.FOCUS_LOST, 0); });
  window.addEventListener("focus", () => send(S.FOCUS_GAINED, 0));
  document.addEventListener("visibilitychange", () => send(document.hidden ? S.HIDDEN : S.SHOWN, 0));

  // Pointer positions in canvas pixels, which are the game window's pixels.
  function place(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    Atomics.store(ctl, S.MOUSE_X, x);
    Atomics.store(ctl, S.MOUSE_Y, y);
  }
  const buttonBit = [1, 4, 2];  // DOM left, middle, right to bits left 1, right 2, middle 4
  const buttonIndex = [0, 2, 1];
  window.addEventListener("mousemove", place);
  canvas.addEventListener("mousedown", e => {
    if (dialogOpen || e.button > 2) return;
    startSound();
    place(e);
    e.preventDefault();
    canvas.focus();
    Atomics.or(ctl, S.BUTTONS, buttonBit[e.button]);
    send(S.BUTTON_DOWN, buttonIndex[e.button]);
  });
  window.addEventListener("mouseup", e => {
    if (e.button > 2) return;
    place(e);
    Atomics.and(ctl, S.BUTTONS, ~buttonBit[e.button]);
    send(S.BUTTON_UP, buttonIndex[e.button]);
  });
  canvas.addEventListener("contextmenu", e => e.preventDefault());
  canvas.addEventListener("wheel", e => {
    e.preventDefault();
    if (e.deltaY !== 0) send(S.WHEEL, e.deltaY < 0 ? 1 : -1);
  }, {passive: false});

  // ---- Gamepads -------------------------------------------------------------------------------
  // The Gamepad API is the page's only (a worker has none), and it is read by asking: a hundred
  // times a second (more often than frames are shown, so that short taps are caught, and on a
  // timer, which goes on where animation frames may pause) the pads are compared with what was
  // sent before and the changes go to the game as pad events. Only pads in the browser's standard
  // layout are reported; their buttons and axes are put in the engine's order (core/constants.h),
  // the triggers as axes.
  const padButtons = [[0, 0], [1, 1], [2, 2], [3, 3], [8, 4], [16, 5], [9, 6], [10, 7], [11, 8], [4, 9],
                      [5, 10], [12, 11], [13, 12], [14, 13], [15, 14]];  // [standard button, engine button]
  const padTriggers = [[6, 4], [7, 5]];  // [standard button, engine axis]
  const padNames = new TextEncoder();
  const padName = new Uint8Array(S.PAD_NAME_BYTES - 1);  // whole characters only, cut to fit
  const knownPads = new Map();  // the browser's gamepad index -> what the game was told of it
  let nextPad = 1;  // device ids are never reused, as the engine expects

  function sendPad(type, device, index, value, name) {
    const write = Atomics.load(ctl, S.PAD_WRITE);
    if (write - Atomics.load(ctl, S.PAD_READ) >= S.PAD_SLOTS) return false;  // the game is not reading
    const at = (write % S.PAD_SLOTS) * S.PAD_SLOT_INTS;
    padEvents.set([type, device, index, value, 0], at);
    if (name) {
      const length = padNames.encodeInto(name, padName).written;
      new Uint8Array(input, S.PAD_EVENTS_BYTE + (at + 5) * 4, length).set(padName.subarray(0, length));
      padEvents[at + 4] = length;
    }
    Atomics.store(ctl, S.PAD_WRITE, write + 1);
    return true;
  }
  // Sticks -1..1 to -32768..32767, triggers 0..1 to 0..32767, so that both ends read as 1.
  const stick = (v) => Math.max(-32768, Math.min(32767, Math.round(v < 0 ? v * 32768 : v * 32767)));
  const trigger = (v) => Math.max(0, Math.min(32767, Math.round(v * 32767)));

  function readPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    const present = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.mapping !== "standard") continue;
      let known = knownPads.get(pad.index);
      if (known && known.id !== pad.id) {  // another pad took the same place
        sendPad(S.PAD_DISCONNECTED, known.device, 0, 0);
        known = null;
      }
      if (!known) {
        known = {device: nextPad++, id: pad.id, buttons: new Array(15).fill(false), axes: new Array(6).fill(0)};
        knownPads.set(pad.index, known);
        sendPad(S.PAD_CONNECTED, known.device, 0, 0, pad.id);
      }
      present.add(pad.index);
      for (const [from, to] of padButtons) {
        const down = !dialogOpen && !!(pad.buttons[from] && pad.buttons[from].pressed);
        if (down !== known.buttons[to] && sendPad(down ? S.PAD_BUTTON_DOWN : S.PAD_BUTTON_UP, known.device, to, 0))
          known.buttons[to] = down;
      }
      const axes = [0, 1, 2, 3].map(i => stick(pad.axes[i] || 0))
        .concat(padTriggers.map(([from]) => trigger(pad.buttons[from] ? pad.buttons[from].value : 0)));
      axes.forEach((value, axis) => {
        if (dialogOpen) value = 0;
        if (value !== known.axes[axis] && sendPad(S.PAD_AXIS, known.device, axis, value)) known.axes[axis] = value;
      });
    }
    for (const [index, known] of knownPads) {
      if (present.has(index)) continue;
      if (sendPad(S.PAD_DISCONNECTED, known.device, 0, 0)) knownPads.delete(index);
    }
    Atomics.add(ctl, S.PAD_POLLS, 1);
  }
  window.addEventListener("gamepadconnected", readPads);
  window.addEventListener("gamepaddisconnected", readPads);

  // ---- Frames ---------------------------------------------------------------------------------
  function fit() {
    // The largest whole multiple of the game's size that fits the page, or smaller when it is tiny.
    const room = Math.min((window.innerWidth - 16) / canvas.width, (window.innerHeight - 80) / canvas.height);
    const scale = room >= 1 ? Math.floor(room) : room;
    canvas.style.width = `${canvas.width * scale}px`;
    canvas.style.height = `${canvas.height * scale}px`;
  }
  window.addEventListener("resize", fit);

  function draw(m) {
    const image = new ImageData(new Uint8ClampedArray(m.pixels), m.width, m.height);
    if (!m.place && m.width === canvas.width && m.height === canvas.height) {
      context.putImageData(image, 0, 0);
    } else {
      offscreen.width = m.width;
      offscreen.height = m.height;
      offscreen.getContext("2d").putImageData(image, 0, 0);
      const bars = m.bars >>> 0;
      context.fillStyle = `rgb(${(bars >> 16) & 255},${(bars >> 8) & 255},${bars & 255})`;
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.imageSmoothingEnabled = false;
      const [x, y, w, h] = m.place || [0, 0, canvas.width, canvas.height];
      if (w > 0 && h > 0) context.drawImage(offscreen, 0, 0, m.width, m.height, x, y, w, h);
    }
    page.framesShown += 1;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }

  // ---- Sound ----------------------------------------------------------------------------------
  let soundBuffer = null, soundContext = null;
  // Browsers start sound only after a key or click on the page.
  function startSound() {
    if (!soundBuffer || soundContext) return;
    soundContext = new AudioContext({sampleRate: S.RATE});
    soundContext.audioWorklet.addModule(new URL(`${config.runtime}/audio.js`, location.href).href).then(() => {
      const node = new AudioWorkletNode(soundContext, "vandrel-output", {
        outputChannelCount: [2],
        processorOptions: {buffer: soundBuffer, headerBytes: S.RING_HEADER_BYTES, ringSamples: S.RING_SAMPLES,
                           recordSamples: S.RECORD_SAMPLES},
      });
      node.connect(soundContext.destination);
      return soundContext.resume();
    }).then(() => Atomics.store(ctl, S.AUDIO_RUNNING, 1))
      .catch(error => say(`sound: ${error}`, true));
  }

  // ---- Dialogs and output --------------------------------------------------------------------
  function dialog(m) {
    const box = document.getElementById("dialog");
    box.querySelector("h2").textContent = m.title;
    box.querySelector("p").textContent = m.text;
    const buttons = box.querySelector("div");
    buttons.replaceChildren();
    const answers = m.yesNo ? [["Yes", 2], ["No", 3]] : [["OK", 1]];
    for (const [label, value] of answers) {
      const button = document.createElement("button");
      button.textContent = label;
      button.onclick = () => {
        box.close();
        dialogOpen = false;
        Atomics.store(ctl, S.DIALOG, value);
        Atomics.notify(ctl, S.DIALOG);
      };
      buttons.append(button);
    }
    // Escape answers No (or OK), as on the desktop.
    box.oncancel = (e) => { e.preventDefault(); buttons.lastChild.click(); };
    dialogOpen = true;
    keys.fill(0);
    box.showModal();
    buttons.firstChild.focus();
  }

  // ---- Saves: the game's written files, kept per game in IndexedDB ------------------------------
  const saves = new Promise((resolve) => {
    const open = indexedDB.open(`vandrel-saves:${config.name}`, 1);
    open.onupgradeneeded = () => open.result.createObjectStore("files");
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => { say(`saved files are not kept: ${open.error}`, true); resolve(null); };
  });
  function keep(m) {
    saves.then(db => {
      if (!db) return;
      const store = db.transaction("files", "readwrite").objectStore("files");
      if (m.bytes) store.put(m.bytes, m.path); else store.delete(m.path);
    });
  }
  const savedFiles = saves.then(db => new Promise((resolve) => {
    const found = [];
    if (!db) return resolve(found);
    const cursor = db.transaction("files").objectStore("files").openCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return resolve(found);
      found.push([cursor.result.key, cursor.result.value]);
      cursor.result.continue();
    };
    cursor.onerror = () => resolve(found);
  }));

  // ---- Downloads: files the game offers the player (screenshots) -----------------------------
  page.downloads = [];
  const pictureTypes = {png: "image/png", bmp: "image/bmp"};
  function download(m) {
    page.downloads.push({name: m.name, size: m.bytes.byteLength});
    const type = pictureTypes[m.name.split(".").pop().toLowerCase()] || "application/octet-stream";
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([m.bytes], {type}));
    link.download = m.name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function say(line, error) {
    page.lines.push(line);
    (error ? console.error : console.log)(line);
    if (error) log.hidden = false;
    log.textContent += line + "\n";
  }

  // ---- The worker -----------------------------------------------------------------------------
  if (new URLSearchParams(location.search).has("step")) Atomics.store(ctl, S.STEP_MODE, 1);
  page.step = (frames) => {
    Atomics.add(ctl, S.STEPS, frames);
    Atomics.notify(ctl, S.STEPS);
  };
  page.input = input;

  setInterval(readPads, 10);
  const worker = new Worker(config.runtime + "/worker.js");
  worker.onmessage = (message) => {
    const m = message.data;
    switch (m.type) {
      case "frame":
        Atomics.sub(ctl, S.FRAMES_IN_FLIGHT, 1);
        draw(m);
        break;
      case "window":
      case "resize":
        canvas.width = m.width;
        canvas.height = m.height;
        if (m.title !== undefined) document.title = m.title || config.name;
        status.textContent = "";
        fit();
        break;
      case "title": document.title = m.title || config.name; break;
      case "cursor": canvas.style.cursor = m.show ? "default" : "none"; break;
      case "audio":
        soundBuffer = m.buffer;
        page.audio = m.buffer;
        // Sound opened after the player's first click or key may start at once.
        if (navigator.userActivation && navigator.userActivation.hasBeenActive) startSound();
        break;
      case "dialog": dialog(m); break;
      case "keep": keep(m); break;
      case "download": download(m); break;
      case "out": say(m.line, false); break;
      case "err": say(m.line, true); break;
      case "exit":
        page.exited = m.code;
        if (m.reason) say(m.reason, true);
        status.textContent = m.code === 0 ? "The game has ended." : "The game stopped with an error (see below).";
        break;
    }
  };
  worker.onerror = (e) => say(`worker: ${e.message}`, true);
  status.textContent = "Loading...";
  savedFiles.then(saved => worker.postMessage({type: "start", input, script: config.script, files: config.files,
                                               root: new URL(config.root, location.href).href, saved}));
})();
