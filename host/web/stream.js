// The host's picture stream as the pages (and the live page's workers) read
// it: one multipart response whose parts are JPEGs, each with its tile (or
// play slot) number and the time the host's display callback got the picture.
"use strict";

const streamHeadEnd = new TextEncoder().encode("\r\n\r\n");
const streamDecoder = new TextDecoder();

function indexOfBytes(bytes, pattern, from) {
  outer: for (let i = from; i + pattern.length <= bytes.length; i++) {
    for (let j = 0; j < pattern.length; j++) if (bytes[i + j] !== pattern[j]) continue outer;
    return i;
  }
  return -1;
}

// Reads url until it ends or controller aborts it; onPicture(number,
// shownMs, jpegBytes) for every picture part. Rejects when the stream ends.
async function readPictureStream(url, controller, onPicture) {
  const response = await fetch(url, { signal: controller.signal, credentials: "same-origin" });
  if (!response.ok) throw new Error(`stream refused (${response.status})`);
  const reader = response.body.getReader();
  let buffer = new Uint8Array(0);
  for (;;) {
    const { value, done } = await reader.read();
    if (done) throw new Error("stream ended");
    const joined = new Uint8Array(buffer.length + value.length);
    joined.set(buffer);
    joined.set(value, buffer.length);
    buffer = joined;
    for (;;) {
      const headEnd = indexOfBytes(buffer, streamHeadEnd, 0);
      if (headEnd < 0) break;
      const head = streamDecoder.decode(buffer.subarray(0, headEnd));
      const length = Number((/Content-Length: *(\d+)/i.exec(head) || [])[1] || 0);
      const start = headEnd + 4;
      if (buffer.length < start + length + 2) break;
      const number = Number((/X-Tile: *(\d+)/i.exec(head) || [])[1] || 0);
      const shownMs = Number((/X-Shown-Ms: *(\d+)/i.exec(head) || [])[1] || 0);
      if (number > 0) onPicture(number, shownMs, buffer.slice(start, start + length));
      buffer = buffer.slice(start + length + 2);
    }
  }
}

// Draws JPEGs into one canvas; a picture that arrives while the previous one
// is still being decoded replaces it, so a slow page skips rather than lags.
// onDrawn(shownMs) after each picture drawn.
class CanvasPainter {
  constructor(canvas, onDrawn) {
    this.canvas = canvas;
    this.onDrawn = onDrawn;
    this.next = null;
    this.pending = false;
  }

  show(shownMs, jpeg) {
    this.next = { shownMs, jpeg };
    if (!this.pending) this.drawNext();
  }

  drawNext() {
    const { shownMs, jpeg } = this.next;
    this.next = null;
    this.pending = true;
    createImageBitmap(new Blob([jpeg], { type: "image/jpeg" })).then((bitmap) => {
      if (this.canvas.width !== bitmap.width || this.canvas.height !== bitmap.height) {
        this.canvas.width = bitmap.width;
        this.canvas.height = bitmap.height;
      }
      this.canvas.getContext("2d").drawImage(bitmap, 0, 0);
      bitmap.close();
      if (this.onDrawn) this.onDrawn(shownMs);
    }).catch(() => {}).finally(() => {
      this.pending = false;
      if (this.next) this.drawNext();
    });
  }
}
