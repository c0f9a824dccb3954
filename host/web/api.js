// The host's JSON API as the pages call it. The access token travels in the
// cookie the host set when the page was first opened, so nothing here sees it.
"use strict";

const api = {
  // GET path; the answer's JSON, or an Error with the host's reason.
  async get(path) {
    return api.answer(await fetch(path, { credentials: "same-origin", cache: "no-store" }));
  },
  // POST path with fields as a form; the answer's JSON.
  async post(path, fields) {
    const body = new URLSearchParams(fields || {});
    return api.answer(await fetch(path, { method: "POST", body, credentials: "same-origin" }));
  },
  async answer(response) {
    let json = null;
    try {
      json = await response.json();
    } catch (e) {
      throw new Error(`the host answered ${response.status} without JSON`);
    }
    if (!response.ok) throw new Error(json && json.error ? json.error : `the host answered ${response.status}`);
    return json;
  },
};

// Shows text in element el for a while: what an action did, or why it failed.
function say(el, text, failed) {
  el.textContent = text;
  el.classList.toggle("failed", !!failed);
}
