// The page's playback requests, carried out through the host's play slots
// and downloads.
#include "host/src/serve/web_player.h"

#include <algorithm>

#include "host/src/core/host_error.h"
#include "host/src/core/time_text.h"
#include "host/src/jobs/log_tables.h"
#include "host/src/jobs/play_control.h"
#include "host/src/jobs/recording.h"
#include "host/src/report/json_text.h"

namespace dvrview {

namespace {

// A recording as the page lists it: a row of one of the two logs.
struct LoggedRecording {
  std::string id;  // "r" + the recording log's ID, "d" + the download log's
  // "recorded" or "downloaded"; Open chooses by it how the files are gathered.
  std::string kind;
  std::string start, end;
  std::string device;
  // The path as the log has it. Recordings gives the page only its last component.
  std::string file;
  bool damaged = false;
  int32_t logId = 0;
};

// Gives a log row's values by column name, so that the code does not depend on the order of the
// columns. It only refers to the rows, which must outlive it, and at must be the index of an
// existing row.
class Row {
 public:
  Row(const LogRows& rows, size_t at) : rows_(rows), at_(at) {}
  const std::string& operator[](std::string_view column) const {
    const auto found = std::find(rows_.header.begin(), rows_.header.end(), column);
    if (found == rows_.header.end()) throw HostError("the log has no column " + std::string(column));
    return rows_.rows[at_][size_t(found - rows_.header.begin())];
  }

 private:
  const LogRows& rows_;
  size_t at_;
};

// A boolean column as the log tables read it.
bool Flag(const std::string& value) { return value == "yes"; }

// Reads both logs afresh at each call, the recorded ones first, each in its table's order. The
// letter before the ID keeps the two apart: "r7" and "d7" are different recordings.
std::vector<LoggedRecording> LoggedRecordings(const LedgerlyApi& ledgerly) {
  std::vector<LoggedRecording> list;
  const LogRows recorded = ReadLogTable(ledgerly, *FindLogTable("RECORDLOG"));
  for (size_t i = 0; i < recorded.rows.size(); ++i) {
    const Row row(recorded, i);
    list.push_back({"r" + row["ID"], "recorded", row["StartTime"], row["EndTime"], row["IP"], row["FileURL"],
                    Flag(row["ErrorMark"]), std::stoi(row["ID"])});
  }
  const LogRows downloaded = ReadLogTable(ledgerly, *FindLogTable("downloadlog"));
  for (size_t i = 0; i < downloaded.rows.size(); ++i) {
    const Row row(downloaded, i);
    // The download log's LogTime stands in for the end here, where the recording log has an
    // EndTime.
    list.push_back({"d" + row["ID"], "downloaded", row["StartTime"], row["LogTime"], row["IP"], row["FileUrl"],
                    Flag(row["Error"]), std::stoi(row["ID"])});
  }
  return list;
}

// The parts of a downloaded recording beside its first: base_1.qiv, base_2.qiv, ...
std::vector<std::filesystem::path> DownloadedParts(const std::filesystem::path& first) {
  // The first file is taken without a look at the disk; only the further parts are searched for.
  std::vector<std::filesystem::path> parts = {first};
  for (int part = 1;; ++part) {
    std::filesystem::path next = first;
    // For "cam.qiv" and part 1 this gives "cam_1.qiv".
    next.replace_filename(first.stem().string() + "_" + std::to_string(part) + first.extension().string());
    std::error_code error;
    // Ends at the first number missing, so parts after a gap are not found. With the error code
    // passed, a failing check counts as a missing file instead of throwing.
    if (!std::filesystem::exists(next, error)) break;
    parts.push_back(next);
  }
  return parts;
}

std::string StatusJson(const PlayStatus& status) {
  JsonObject json;
  json.Add("slot", status.index)
      .Add("released", status.released)
      .Add("state", PlayStateName(status.state))
      .Add("motion", MotionText(status))
      .Add("level", status.level)
      .Add("speed", status.speed)
      .Add("file", status.file)
      .Add("entry", status.entry)
      .Add("entries", status.entries)
      .Add("pictures", status.pictures);
  // Position, time and progress are left out of the JSON as long as the slot has no frame to take
  // them from.
  if (status.frame) {
    json.Add("positionSeconds", int64_t{status.frame->positionSeconds})
        .Add("time", TimeText(status.frame->stamp))
        .Add("progress", status.frame->progress);
  }
  return json.Text();
}

std::string DownloadJson(const Download& download) {
  const DownloadProgress& progress = download.progress();
  // Whatever is neither running nor done is told to the page as failed.
  const char* state = progress.state == DownloadState::kRunning ? "running"
                      : progress.state == DownloadState::kDone  ? "done"
                                                                : "failed";
  return JsonObject()
      .Add("name", download.recording().name)
      .Add("channel", download.recording().channel)
      .Add("state", state)
      .Add("percent", progress.percent)
      .Add("part", progress.part)
      .Add("file", progress.file)
      .Add("failure", progress.failure)
      .Text();
}

}  // namespace

WebPlayer::WebPlayer(Host& host, std::filesystem::path downloadFolder)
    : host_(host), downloadFolder_(std::move(downloadFolder)) {
  std::filesystem::create_directories(downloadFolder_);
}

std::string WebPlayer::Recordings() {
  std::string list;
  for (const LoggedRecording& r : LoggedRecordings(host_.modules().ledgerly)) {
    list += (list.empty() ? "" : ",") + JsonObject()
                                            .Add("id", r.id)
                                            .Add("kind", r.kind)
                                            .Add("start", r.start)
                                            .Add("end", r.end)
                                            .Add("device", r.device)
                                            .Add("file", std::filesystem::path(r.file).filename().string())
                                            .Add("damaged", r.damaged)
                                            .Text();
  }
  return "{\"recordings\":[" + list + "]}";
}

std::string WebPlayer::Open(const std::string& id) {
  // The iterator chosen points into this list, so it has to stay until the request is filled.
  const std::vector<LoggedRecording> all = LoggedRecordings(host_.modules().ledgerly);
  const auto chosen = std::find_if(all.begin(), all.end(), [&](const LoggedRecording& r) { return r.id == id; });
  if (chosen == all.end()) throw HostError("no recording " + id + " in the log");
  PlayListRequest request;
  request.caption = "Slot";
  if (chosen->kind == "downloaded") {
    request.files = DownloadedParts(chosen->file);
    request.kind = 2;
    request.logId = chosen->logId;
  } else {
    // The chosen recording and those after it from the same device, so that
    // next and previous move through the device's recordings.
    for (auto it = chosen; it != all.end(); ++it) {
      // With r1 and r3 from one device and r2 from another, opening r1 queues r1 and r3. Earlier
      // recordings are not included, so previous cannot go back beyond the chosen one.
      if (it->kind == chosen->kind && it->device == chosen->device) request.files.emplace_back(it->file);
    }
  }
  auto slot = std::make_unique<PlaySlot>(host_.modules().rewindor, host_.playback(), request);
  // The slot knows its own number, which is the key here and what the page sends with later
  // commands. It is read before the move empties the pointer.
  const int index = slot->index();
  slots_[index] = std::move(slot);
  return Status(index);
}

// The way every request reaches a slot, so that an unknown number gives a HostError the page can
// show. The reference holds until the slot is closed or replaced.
PlaySlot& WebPlayer::Slot(int slot) {
  const auto found = slots_.find(slot);
  if (found == slots_.end()) throw HostError("the page has no play slot " + std::to_string(slot));
  return *found->second;
}

std::string WebPlayer::Command(int slot, const std::string& command) {
  const std::optional<PlayCommand> parsed = ParsePlayCommand(command);
  // An unknown word is refused before the slot is looked up, with the words that would have been
  // understood.
  if (!parsed) throw HostError("no player command '" + command + "' (" + PlayCommandWords() + ")");
  PlaySlot& playing = Slot(slot);
  // A command can be well formed and still not fit what the slot is doing; the message therefore
  // names its present motion.
  if (!ApplyPlayCommand(playing, *parsed)) {
    throw HostError("the player refused " + PlayCommandText(*parsed) + " (" + MotionText(playing.Status()) + ")");
  }
  return Status(slot);
}

std::string WebPlayer::Status(int slot) { return StatusJson(Slot(slot).Status()); }

std::string WebPlayer::Index(int slot) {
  // The index belongs to the file the slot is playing now, so the answer changes when playback
  // moves to the next file.
  const PlayStatus status = Slot(slot).Status();
  if (status.file.empty()) throw HostError("the slot plays no file");
  const std::optional<DvrRecordingHeader> header = ReadRecordingHeader(status.file);
  if (!header) throw HostError(status.file + " has no recording header");
  std::string marks;
  for (const DvrIndexRecord& record : ReadIndexRecords(status.file)) {
    // Stamps become offsets from the recording's first: 5500 with a first stamp of 1000 gives 4500
    // ms, or 4.5 seconds. Widening to 64 bits first lets a record stamped before the first come
    // out negative instead of wrapping.
    const int64_t ms = int64_t{record.stampMs} - int64_t{header->firstStamp};
    marks += (marks.empty() ? "" : ",") +
             JsonObject().Add("seconds", double(ms) / 1000.0).Add("time", TimeText(record.time)).Text();
  }
  return JsonObject()
      .Add("file", status.file)
      .Add("start", TimeText(header->startTime))
      .Add("lengthSeconds", double(header->lastStamp - header->firstStamp) / 1000.0)
      .AddRaw("index", "[" + marks + "]")
      .Text();
}

std::string WebPlayer::Close(int slot) {
  // Called for its check alone: erase would pass over an unknown slot and the page would be told
  // it was closed.
  Slot(slot);
  slots_.erase(slot);
  return JsonObject().Add("slot", slot).Add("closed", true).Text();
}

std::string WebPlayer::DeviceRecordings(const DeviceLogin& login) {
  std::vector<ListedRecording> list = ListDeviceRecordings(host_, login);
  std::string items;
  for (const ListedRecording& r : list) {
    items += (items.empty() ? "" : ",") +
             JsonObject().Add("name", r.name).Add("channel", r.channel).Add("start", TimeText(r.start)).Text();
  }
  // Kept under the device's address for StartDownload to choose from, replacing an earlier
  // listing. The move comes last, as the loop above still reads the list.
  listed_[login.device.text()] = std::move(list);
  return JsonObject().Add("device", login.device.text()).AddRaw("recordings", "[" + items + "]").Text();
}

std::string WebPlayer::StartDownload(const DeviceLogin& login, const std::string& name) {
  // A finished download, done or failed, does not block the next; its status remains until then.
  if (download_ && !download_->finished()) throw HostError("a download is running: one at a time");
  const auto listed = listed_.find(login.device.text());
  if (listed == listed_.end()) throw HostError("list the device's recordings first");
  // A copy, so that listing the device again does not touch the recording being downloaded.
  const ListedRecording recording = ChooseRecording(listed->second, name, std::nullopt);
  // The old download is destroyed before the new one is constructed. Should that construction
  // throw, none is left and DownloadStatus answers "none".
  download_.reset();
  download_ = std::make_unique<Download>(host_, login, recording, downloadFolder_, false);
  // The flag belongs to the download just made; left set from the one before, it would keep Take
  // from logging this one.
  downloadLogged_ = false;
  return DownloadJson(*download_);
}

std::string WebPlayer::DownloadStatus() const {
  return download_ ? DownloadJson(*download_) : JsonObject().Add("state", "none").Text();
}

void WebPlayer::Take(const HostEvent& event) {
  // RunServe passes in every event it pumps; those the download does not take end here.
  if (!download_ || !download_->Take(event)) return;
  if (download_->progress().state == DownloadState::kDone && !downloadLogged_) {
    // Set before the call, so further events of a finished download do not log it a second time.
    downloadLogged_ = true;
    download_->Log();  // the downloaded recording joins the list
  }
}

}  // namespace dvrview
