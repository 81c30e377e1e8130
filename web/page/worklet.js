// Plays the CD-ROM drive's samples as the page hands them over, in chunks of left and right
// channels, and reports back how many frames it has played and how often it ran dry, counted
// from the start of the page's showing that it names (a reset at each). While the page holds
// it (the show paused) it plays nothing and keeps its place.
class CdSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;     // frames of the first chunk already played
    this.played = 0;
    this.underruns = 0;
    this.fed = false;    // running dry before the first chunk or after the stop is no underrun
    this.quanta = 0;
    this.run = 0;
    this.held = false;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.stop) { this.fed = false; this.chunks = []; this.offset = 0; return; }
      if ('hold' in m) { this.held = m.hold; return; }
      if (m.reset) {
        Object.assign(this, {run: m.reset, chunks: [], offset: 0, played: 0, underruns: 0, fed: false});
        return;
      }
      this.chunks.push(m);
      this.fed = true;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    // Held (the show paused): silence, and the place kept.
    if (this.held) return true;
    let at = 0;
    while (at < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const n = Math.min(left.length - at, chunk.left.length - this.offset);
      left.set(chunk.left.subarray(this.offset, this.offset + n), at);
      right.set(chunk.right.subarray(this.offset, this.offset + n), at);
      at += n;
      this.offset += n;
      if (this.offset === chunk.left.length) { this.chunks.shift(); this.offset = 0; }
    }
    this.played += at;
    if (at < left.length) {
      left.fill(0, at);
      right.fill(0, at);
      if (this.fed) this.underruns++;
    }
    if (++this.quanta % 4 === 0) this.port.postMessage({run: this.run, played: this.played, underruns: this.underruns});
    return true;
  }
}
registerProcessor('mode13-cd', CdSound);
