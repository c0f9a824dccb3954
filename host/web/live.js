// The live page: a tile per live session, fed by one picture stream from the
// host; a click enlarges a tile and opens its PTZ, recording and settings.
"use strict";

const grid = document.getElementById("grid");
const panel = document.getElementById("panel");
const tiles = new Map();  // tile number -> {el, canvas, state, figures, shown, lastShown}
let enlarged = 0;         // the enlarged tile, 0 for none

// What the page has shown, for people and for the measurement: pictures
// drawn per tile, and the time from the host's display callback to the draw.
// The latest latencies are kept (a bounded list) for their spread.
window.dvrStats = { drawn: {}, latencyMsSum: 0, latencyCount: 0, latencyMsMax: 0, latencies: [] };
const latenciesKept = 50000;

function makeTile(info) {
  const el = document.createElement("div");
  el.className = "tile";
  el.id = `tile-${info.tile}`;
  el.innerHTML = `<canvas width="16" height="9"></canvas>
    <div class="label"><span class="name"></span> <span class="state"></span> <span class="rec" hidden>REC</span>
    <span class="figures"></span></div><div class="changes"></div>`;
  el.addEventListener("click", () => enlarge(enlarged === info.tile ? 0 : info.tile));
  grid.appendChild(el);
  const tile = {
    el, canvas: el.querySelector("canvas"), stateEl: el.querySelector(".state"), recEl: el.querySelector(".rec"),
    figuresEl: el.querySelector(".figures"), changesEl: el.querySelector(".changes"), shownRate: 0,
    drawnAtLastSample: 0,
  };
  tile.count = counted(info.tile);
  el.querySelector(".name").textContent = `${info.tile}: ${info.device} ch ${info.channel}`;
  tiles.set(info.tile, tile);
  window.dvrStats.drawn[info.tile] = 0;
  return tile;
}

function showTileState(tile, info) {
  tile.stateEl.textContent = info.state;
  tile.el.dataset.state = info.state;
  tile.recEl.hidden = !info.recording;
  tile.el.dataset.recording = info.recording ? "yes" : "no";
  tile.figuresEl.textContent = `${info.rate.toFixed(1)} fps in, ${tile.shownRate.toFixed(1)} shown`;
  const changes = info.changes.map((c) => `${c.state} ${new Date(c.atMs).toLocaleTimeString()}`);
  tile.changesEl.textContent = changes.length ? "was: " + changes.join(" \u2192 ") : "";
  tile.el.dataset.changes = info.changes.map((c) => c.state).join(",");
}

function layout() {
  const count = tiles.size;
  const columns = enlarged ? 1 : Math.max(1, Math.min(4, Math.ceil(Math.sqrt(count))));
  grid.style.gridTemplateColumns = `repeat(${columns}, 1fr)`;
  // Every row of 4:3 tiles fits the window's height.
  const rows = Math.max(1, Math.ceil((enlarged ? 1 : count) / columns));
  const height = window.innerHeight - grid.getBoundingClientRect().top - 12;
  grid.style.maxWidth = `${Math.max(320, Math.floor(height / rows * 4 / 3 * columns))}px`;
  for (const [number, tile] of tiles) tile.el.hidden = enlarged !== 0 && number !== enlarged;
  restartStream();
}

// The tiles shown, in streams of up to four: each stream is encoded by one
// thread of the host, and a browser keeps only six connections to a server,
// so four streams leave two for the page's requests. Each stream is read and
// its pictures decoded by a worker; the page's thread only draws them.
const tilesPerStream = 4;
let streams = [];  // {worker, key}

function restartStream() {
  const sizes = [];
  for (const [number, tile] of tiles) {
    if (tile.el.hidden) continue;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(8, Math.round(tile.el.clientWidth * ratio));
    const height = Math.max(8, Math.round(tile.el.clientWidth * ratio * 3 / 4));
    sizes.push(`${number}:${width}x${height}`);
  }
  const keys = [];
  for (let i = 0; i < sizes.length; i += tilesPerStream) keys.push(sizes.slice(i, i + tilesPerStream).join(","));
  if (keys.join(";") === streams.map((s) => s.key).join(";")) return;
  for (const stream of streams) stream.worker.postMessage("stop");
  streams = keys.map((key) => openStream(key));
}

function openStream(key) {
  const stream = { worker: new Worker("/stream_worker.js"), key };
  stream.worker.onmessage = (event) => {
    if (event.data.ended === undefined) return draw(event.data.number, event.data.shownMs, event.data.bitmap);
    // A stream that ends without being replaced is started again shortly.
    stream.worker.terminate();
    setTimeout(() => {
      const at = streams.indexOf(stream);
      if (at >= 0) streams[at] = openStream(key);
    }, 500);
  };
  stream.worker.postMessage(`/api/stream?tiles=${key}`);
  return stream;
}

// Draws a tile's decoded picture and counts it, with its latency, for the figures.
function draw(number, shownMs, bitmap) {
  const tile = tiles.get(number);
  if (!tile) return bitmap.close();
  if (tile.canvas.width !== bitmap.width || tile.canvas.height !== bitmap.height) {
    tile.canvas.width = bitmap.width;
    tile.canvas.height = bitmap.height;
  }
  tile.canvas.getContext("2d").drawImage(bitmap, 0, 0);
  bitmap.close();
  tile.count(shownMs);
}

function counted(number) {
  return (shownMs) => {
    const stats = window.dvrStats;
    stats.drawn[number] = (stats.drawn[number] || 0) + 1;
    const latency = Date.now() - shownMs;
    stats.latencyMsSum += latency;
    stats.latencyCount += 1;
    stats.latencyMsMax = Math.max(stats.latencyMsMax, latency);
    if (stats.latencies.length >= latenciesKept) stats.latencies.splice(0, latenciesKept / 2);
    stats.latencies.push(latency);
  };
}

async function refreshTiles() {
  try {
    const answer = await api.get("/api/tiles");
    let added = false;
    for (const info of answer.tiles) {
      const tile = tiles.get(info.tile) || ((added = true), makeTile(info));
      showTileState(tile, info);
    }
    if (added) layout();
    if (enlarged) showPanelState(answer.tiles.find((t) => t.tile === enlarged));
  } catch (e) {
    // The host may be busy or stopping; the next look tries again.
  }
}

function sampleShownRates() {
  for (const [number, tile] of tiles) {
    const drawn = window.dvrStats.drawn[number] || 0;
    tile.shownRate = drawn - tile.drawnAtLastSample;
    tile.drawnAtLastSample = drawn;
  }
}

// ---- The enlarged tile and its panel ----

function enlarge(number) {
  enlarged = number;
  panel.hidden = number === 0;
  document.body.classList.toggle("enlarged", number !== 0);
  layout();
  if (number) {
    document.getElementById("panel-title").textContent = tiles.get(number).el.querySelector(".name").textContent;
    for (const id of ["ptz-result", "record-result"]) say(document.getElementById(id), "");
    loadSettings(number);
  }
}

function showPanelState(info) {
  if (!info) return;
  document.getElementById("record").textContent = info.recording ? "Stop recording" : "Start recording";
  document.getElementById("record").dataset.recording = info.recording ? "yes" : "no";
}

async function ptz(fields, path) {
  const result = document.getElementById("ptz-result");
  try {
    const answer = await api.post(`/api/tiles/${enlarged}/${path}`, fields);
    say(result, path === "ptz" ? `sent ${answer.move} (command ${answer.command})` : `preset ${answer.preset}: ${answer.action} sent`);
  } catch (e) {
    say(result, e.message, true);
  }
}

for (const button of document.querySelectorAll("[data-move]")) {
  button.addEventListener("click", async () => {
    const move = button.dataset.move;
    await ptz({ move, speed: 32 }, "ptz");
    // A click moves the camera a little: the move, then a stop.
    if (move !== "stop") setTimeout(() => ptz({ move: "stop" }, "ptz"), 300);
  });
}
document.getElementById("preset-go").addEventListener("click", () =>
  ptz({ action: "go", preset: document.getElementById("preset-number").value }, "preset"));
document.getElementById("preset-save").addEventListener("click", () =>
  ptz({ action: "save", preset: document.getElementById("preset-number").value }, "preset"));
document.getElementById("close-panel").addEventListener("click", () => enlarge(0));

document.getElementById("record").addEventListener("click", async (event) => {
  const button = event.currentTarget;
  const result = document.getElementById("record-result");
  const start = button.dataset.recording !== "yes";
  try {
    const answer = await api.post(`/api/tiles/${enlarged}/record`, { action: start ? "start" : "stop" });
    showPanelState({ recording: answer.recording });
    say(result, answer.recording ? "recording" : `stopped: ${answer.frames} frames, ${answer.bytes} bytes`);
  } catch (e) {
    say(result, e.message, true);
  }
});

async function loadSettings(number) {
  const form = document.getElementById("settings");
  form.innerHTML = '<p class="result">Reading the device&hellip;</p>';
  try {
    const answer = await api.get(`/api/tiles/${number}/settings`);
    if (number !== enlarged) return;
    form.innerHTML = "";
    for (const setting of answer.settings) {
      const row = document.createElement("div");
      row.className = "setting";
      row.innerHTML = '<label><span class="key"></span><input></label><button type="button" class="save">Set</button><span class="result"></span>';
      row.querySelector(".key").textContent = setting.key;
      row.querySelector("label").title = setting.what;
      const input = row.querySelector("input");
      input.name = setting.key;
      input.value = setting.value;
      const result = row.querySelector(".result");
      row.querySelector(".save").addEventListener("click", async () => {
        say(result, "writing\u2026");
        try {
          const change = await api.post(`/api/tiles/${number}/settings`, { key: setting.key, value: input.value });
          input.value = change.readBack;
          say(result, `the device has "${change.readBack}"`, change.readBack !== change.value);
        } catch (e) {
          say(result, `refused: ${e.message}`, true);
        }
      });
      form.appendChild(row);
    }
    if (!answer.settings.length) form.innerHTML = '<p class="result">The device lists no settings this page can change.</p>';
  } catch (e) {
    form.innerHTML = "";
    const p = document.createElement("p");
    say(p, e.message, true);
    form.appendChild(p);
  }
}

document.getElementById("add-device").addEventListener("submit", async (event) => {
  event.preventDefault();
  const form = event.currentTarget;
  const result = document.getElementById("add-result");
  say(result, "logging in\u2026");
  try {
    const answer = await api.post("/api/devices", Object.fromEntries(new FormData(form)));
    form.elements.password.value = "";
    say(result, `added ${answer.added.length} tile(s)`);
    refreshTiles();
  } catch (e) {
    say(result, e.message, true);
  }
});

window.addEventListener("resize", () => layout());
refreshTiles();
setInterval(refreshTiles, 250);
setInterval(sampleShownRates, 1000);
