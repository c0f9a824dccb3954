// The playback page: the log tables of the log database, a page at a time.
"use strict";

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

startLog();
