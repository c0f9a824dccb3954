// The playback page: recordings from the log database played in a play slot
// with a player's controls and a timeline drawn from the file's index,
// downloads of a device's recordings with their progress, and the log
// tables a page at a time.
"use strict";

// ---- Recordings and the player ----

const player = { slot: 0, file: "", length: 0, stream: null, painter: null, drawn: 0 };
window.dvrPlayer = player;  // for the tests: what the page plays

async function showRecordings() {
  const result = document.getElementById("recordings-result");
  try {
    const answer = await api.get("/api/recordings");
    const table = document.getElementById("recordings");
    fillTable(table, ["", "Kind", "Start", "End", "Device", "File", "Damaged"], []);
    for (const r of answer.recordings) {
      const tr = table.insertRow();
      tr.dataset.id = r.id;
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "Play";
      button.className = "play";
      button.addEventListener("click", () => openRecording(r.id, r.file));
      tr.insertCell().appendChild(button);
      for (const cell of [r.kind, r.start, r.end, r.device, r.file, r.damaged ? "yes" : ""]) tr.insertCell().textContent = cell;
    }
    say(result, answer.recordings.length ? "" : "no recordings in the log yet (record on the live page)");
  } catch (e) {
    say(result, e.message, true);
  }
}

async function openRecording(id, file) {
  const result = document.getElementById("player-result");
  try {
    if (player.slot) await api.post(`/api/play/${player.slot}/close`).catch(() => {});
    const status = await api.post("/api/play", { id });
    player.slot = status.slot;
    player.file = "";
    player.drawn = 0;
    document.getElementById("player").hidden = false;
    document.getElementById("player-title").textContent = `Player: ${file} (slot ${status.slot})`;
    for (const tr of document.querySelectorAll("#recordings tr")) tr.classList.toggle("chosen", tr.dataset.id === id);
    startPlayerStream();
    showStatus(status);
    say(result, "");
  } catch (e) {
    say(result, e.message, true);
  }
}

function startPlayerStream() {
  if (player.stream) player.stream.abort();
  const controller = new AbortController();
  player.stream = controller;
  const canvas = document.getElementById("player-picture");
  player.painter = new CanvasPainter(canvas, () => { player.drawn += 1; });
  const size = `${player.slot}:${Math.round(480 * (window.devicePixelRatio || 1))}x${Math.round(360 * (window.devicePixelRatio || 1))}`;
  readPictureStream(`/api/play-stream?tiles=${size}`, controller, (number, shownMs, jpeg) => {
    if (number === player.slot) player.painter.show(shownMs, jpeg);
  }).catch(() => {
    if (player.stream === controller) setTimeout(() => { if (player.stream === controller) startPlayerStream(); }, 500);
  });
}

function showStatus(status) {
  document.getElementById("player-state").textContent = status.released ? "ended" : `${status.state}, ${status.motion}`;
  document.getElementById("player-level").textContent = `${status.level} (${status.speed}x)`;
  document.getElementById("player-file").textContent = `${status.file.split("/").pop()} (${status.entry + 1} of ${status.entries})`;
  const position = status.positionSeconds === undefined ? "" : `${status.positionSeconds} s`;
  document.getElementById("player-position").textContent = position;
  document.getElementById("player-position").dataset.seconds = status.positionSeconds === undefined ? "" : status.positionSeconds;
  document.getElementById("player-time").textContent = status.time || "";
  if (status.file && status.file !== player.file) {
    player.file = status.file;
    drawTimeline();
  }
  if (player.length > 0 && status.positionSeconds !== undefined) {
    const at = Math.min(1, status.positionSeconds / player.length);
    document.getElementById("timeline-at").style.left = `${(at * 100).toFixed(2)}%`;
  }
}

// The timeline: a mark for each second the index records; a click seeks there.
async function drawTimeline() {
  const timeline = document.getElementById("timeline");
  for (const mark of timeline.querySelectorAll(".mark")) mark.remove();
  try {
    const index = await api.get(`/api/play/${player.slot}/index`);
    player.length = index.lengthSeconds;
    timeline.dataset.length = index.lengthSeconds;
    for (const record of index.index) {
      const mark = document.createElement("div");
      mark.className = "mark";
      mark.style.left = `${(100 * record.seconds / Math.max(index.lengthSeconds, 0.001)).toFixed(2)}%`;
      mark.title = record.time;
      timeline.appendChild(mark);
    }
  } catch (e) {
    say(document.getElementById("player-result"), e.message, true);
  }
}

async function command(word) {
  const result = document.getElementById("player-result");
  if (!player.slot) return;
  try {
    showStatus(await api.post(`/api/play/${player.slot}`, { command: word }));
    say(result, `${word}: done`);
  } catch (e) {
    say(result, e.message, true);
  }
}

for (const button of document.querySelectorAll("[data-command]")) {
  button.addEventListener("click", () => command(button.dataset.command));
}
document.getElementById("timeline").addEventListener("click", (event) => {
  if (!player.length) return;
  const box = event.currentTarget.getBoundingClientRect();
  const seconds = Math.max(0, Math.floor(player.length * (event.clientX - box.left) / box.width));
  command(`seek ${seconds}`);
});
document.getElementById("recordings-refresh").addEventListener("click", showRecordings);

async function refreshPlayer() {
  if (!player.slot) return;
  try {
    showStatus(await api.get(`/api/play/${player.slot}`));
  } catch (e) {
    // The slot may have just been closed.
  }
}

// ---- Downloads ----

async function startDownloads() {
  const select = document.getElementById("download-device");
  const answer = await api.get("/api/devices");
  for (const device of answer.devices) select.add(new Option(device, device));
  document.getElementById("device-recordings").addEventListener("click", listDeviceRecordings);
}

async function listDeviceRecordings() {
  const result = document.getElementById("device-result");
  const device = document.getElementById("download-device").value;
  say(result, "asking the device\u2026");
  try {
    const answer = await api.get(`/api/device-recordings?device=${encodeURIComponent(device)}`);
    const table = document.getElementById("device-recordings-list");
    fillTable(table, ["", "Name", "Channel", "Start"], []);
    for (const r of answer.recordings) {
      const tr = table.insertRow();
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "Download";
      button.className = "download";
      button.addEventListener("click", () => download(device, r.name));
      tr.insertCell().appendChild(button);
      for (const cell of [r.name, r.channel, r.start]) tr.insertCell().textContent = cell;
    }
    say(result, `${answer.recordings.length} recording(s) on the device`);
  } catch (e) {
    say(result, e.message, true);
  }
}

async function download(device, name) {
  try {
    showDownload(await api.post("/api/downloads", { device, name }));
  } catch (e) {
    say(document.getElementById("download-text"), e.message, true);
  }
}

function showDownload(status) {
  if (status.state === "none") return;
  const bar = document.getElementById("download-progress");
  bar.value = status.percent;
  bar.dataset.state = status.state;
  const text = status.state === "failed" ? `failed: ${status.failure}` : `${status.name}: ${status.percent} % (${status.state})`;
  say(document.getElementById("download-text"), text, status.state === "failed");
  if (status.state === "done" && !bar.dataset.listed) {
    bar.dataset.listed = "yes";
    showRecordings();  // the download joins the recordings
  }
  if (status.state === "running") delete bar.dataset.listed;
}

async function refreshDownload() {
  try {
    showDownload(await api.get("/api/downloads"));
  } catch (e) {
    // Asked again shortly.
  }
}

// ---- Log tables ----

const logPageSize = 20;
const log = { table: "", offset: 0, total: 0 };

function fillTable(table, header, rows) {
  table.innerHTML = "";
  const head = table.insertRow();
  for (const name of header) {
    const th = document.createElement("th");
    th.textContent = name;
    head.appendChild(th);
  }
  for (const row of rows) {
    const tr = table.insertRow();
    for (const cell of row) tr.insertCell().textContent = cell;
  }
}

async function showLogPage() {
  const position = document.getElementById("log-position");
  try {
    const page = await api.get(`/api/log/${encodeURIComponent(log.table)}?offset=${log.offset}&count=${logPageSize}`);
    log.total = page.total;
    fillTable(document.getElementById("log-rows"), page.header, page.rows);
    const last = Math.min(page.total, log.offset + page.rows.length);
    say(position, page.total ? `rows ${log.offset + 1}-${last} of ${page.total}` : "no rows");
  } catch (e) {
    say(position, e.message, true);
  }
}

async function startLog() {
  const select = document.getElementById("log-table");
  const answer = await api.get("/api/log");
  for (const name of answer.tables) select.add(new Option(name, name));
  log.table = select.value;
  select.addEventListener("change", () => { log.table = select.value; log.offset = 0; showLogPage(); });
  document.getElementById("log-previous").addEventListener("click", () => {
    log.offset = Math.max(0, log.offset - logPageSize);
    showLogPage();
  });
  document.getElementById("log-next").addEventListener("click", () => {
    if (log.offset + logPageSize < log.total) log.offset += logPageSize;
    showLogPage();
  });
  showLogPage();
}

showRecordings();
startDownloads();
startLog();
setInterval(refreshPlayer, 250);
setInterval(refreshDownload, 250);
