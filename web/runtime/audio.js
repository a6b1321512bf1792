// The sound output: plays the worker's mixed samples from the shared ring, silence when it runs
// dry, and records the first samples it plays.
"use strict";

class VandrelOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {buffer, headerBytes, ringSamples, recordSamples} = options.processorOptions;
    this.views = {
      header: new Int32Array(buffer, 0, 8),
      ring: new Int16Array(buffer, headerBytes, ringSamples),
      played: new Int16Array(buffer, headerBytes + 2 * ringSamples, recordSamples),
    };
  }

  process(inputs, outputs) {
    const {header, ring, played} = this.views;
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    let read = Atomics.load(header, 1);
    const write = Atomics.load(header, 0);
    let recorded = header[2];
    for (let i = 0; i < left.length; ++i) {
      if (read < write) {
        if (recorded === 0) header[4] = read;
        const l = ring[read % ring.length], r = ring[(read + 1) % ring.length];
        if (recorded + 1 < played.length) {
          played[recorded] = l;
          played[recorded + 1] = r;
          recorded += 2;
        }
        left[i] = l / 32768;
        right[i] = r / 32768;
        read += 2;
      } else {
        left[i] = 0;
        right[i] = 0;
      }
    }
    header[2] = recorded;
    Atomics.store(header, 1, read);
    return true;
  }
}

registerProcessor("vandrel-output", VandrelOutput);
