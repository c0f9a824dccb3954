// Reads one picture stream off the page's thread: the multipart parsing and
// the JPEG decoding happen here, and each decoded picture is handed to the
// page to draw. Started with the stream's address; "stop" ends it.
"use strict";

importScripts("/stream.js");

let controller = null;

onmessage = (event) => {
  if (event.data === "stop") {
    if (controller) controller.abort();
    close();
    return;
  }
  controller = new AbortController();
  const latest = new Map();  // number -> a decode in flight; newer pictures replace waiting ones
  readPictureStream(event.data, controller, (number, shownMs, jpeg) => {
    const slot = latest.get(number) || { busy: false, next: null };
    latest.set(number, slot);
    slot.next = { shownMs, jpeg };
    if (!slot.busy) decode(number, slot);
  }).catch((error) => postMessage({ ended: String(error) }));

  function decode(number, slot) {
    const { shownMs, jpeg } = slot.next;
    slot.next = null;
    slot.busy = true;
    createImageBitmap(new Blob([jpeg], { type: "image/jpeg" })).then((bitmap) => {
      postMessage({ number, shownMs, bitmap }, [bitmap]);
    }).catch(() => {}).finally(() => {
      slot.busy = false;
      if (slot.next) decode(number, slot);
    });
  }
};
