// The memory the page and the worker share, laid out once for both. The input block is written
// by the page and read by the worker; the sound ring the other way round.
"use strict";

const VANDREL_SHARED = {
  // Int32 slots at the start of the input block.
  MOUSE_X: 0, MOUSE_Y: 1, BUTTONS: 2, EVENT_WRITE: 3, EVENT_READ: 4, DIALOG: 5, SLEEP: 6,
  FRAMES_IN_FLIGHT: 7, AUDIO_RUNNING: 8,
  // Frame by frame (the page was opened with ?step): after each frame the game waits until the
  // page grants more with vandrelPage.step(n). Tests drive games this way.
  STEP_MODE: 9, STEPS: 10,
  PAD_WRITE: 11, PAD_READ: 12, PAD_POLLS: 13,
  EVENTS_BYTE: 256, EVENT_SLOTS: 256,  // [type, value] pairs
  KEYS_BYTE: 256 + 256 * 8, KEY_COUNT: 256,
  // Gamepad changes, in slots of PAD_SLOT_INTS Int32: [type, device, index, value, name length],
  // then the pad's name in UTF-8 (connections only).
  PAD_EVENTS_BYTE: 256 + 256 * 8 + 256, PAD_SLOTS: 256, PAD_SLOT_INTS: 21, PAD_NAME_BYTES: 64,
  INPUT_BYTES: 256 + 256 * 8 + 256 + 256 * 21 * 4,

  // Event types, in the order of platform::Event::Type.
  QUIT: 0, CLOSE: 1, SHOWN: 2, HIDDEN: 3, FOCUS_GAINED: 4, FOCUS_LOST: 5, KEY_DOWN: 6,
  BUTTON_DOWN: 7, WHEEL: 8, KEY_UP: 9, BUTTON_UP: 10,
  // Pad event types, in the order of platform::PadEvent::Type.
  PAD_CONNECTED: 0, PAD_DISCONNECTED: 1, PAD_BUTTON_DOWN: 2, PAD_BUTTON_UP: 3, PAD_AXIS: 4,

  // The sound ring: Int32 header [write, read, samples the page recorded, samples the worker
  // recorded, ring position of the page's first recorded sample], then RING_SAMPLES interleaved
  // stereo S16 samples, then two records of RECORD_SAMPLES samples: the first ones the page
  // played and the first ones the worker mixed (for checking that what plays is what was mixed).
  RING_HEADER_BYTES: 32, RING_SAMPLES: 32768, RECORD_SAMPLES: 262144,
  RATE: 44100,
  ringBytes() { return this.RING_HEADER_BYTES + 2 * (this.RING_SAMPLES + 2 * this.RECORD_SAMPLES); },
  ringViews(buffer) {
    const header = new Int32Array(buffer, 0, 8);
    const ring = new Int16Array(buffer, this.RING_HEADER_BYTES, this.RING_SAMPLES);
    const played = new Int16Array(buffer, this.RING_HEADER_BYTES + 2 * this.RING_SAMPLES, this.RECORD_SAMPLES);
    const mixed = new Int16Array(buffer, this.RING_HEADER_BYTES + 2 * (this.RING_SAMPLES + this.RECORD_SAMPLES),
                                 this.RECORD_SAMPLES);
    return {header, ring, played, mixed};
  },
};
