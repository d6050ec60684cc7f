// Plays the card's samples the page posts, in order; silence when none are
// queued. Reports how many frames it has played and how many samples were
// not zero (the page's stats for tests).
class VelmoraSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.played = 0;
    this.nonZero = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'clear') {
        this.queue = [];
        this.offset = 0;
      } else {
        this.queue.push(event.data);
      }
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; ++i) {
      const chunk = this.queue[0];
      if (!chunk) {
        left[i] = 0;
        right[i] = 0;
        continue;
      }
      left[i] = chunk[this.offset] / 32768;
      right[i] = chunk[this.offset + 1] / 32768;
      if (chunk[this.offset] !== 0) ++this.nonZero;
      if (chunk[this.offset + 1] !== 0) ++this.nonZero;
      this.offset += 2;
      ++this.played;
      if (this.offset >= chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    if (currentFrame % 4096 < left.length) {
      this.port.postMessage({ played: this.played, nonZero: this.nonZero });
    }
    return true;
  }
}

registerProcessor('velmora-sound', VelmoraSound);
