// Playing back, downloading and playing the download, step by step.
#include "host/src/jobs/demo_playback.h"

#include <algorithm>
#include <cstdio>

#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/core/time_text.h"
#include "host/src/jobs/recording.h"
#include "host/src/jobs/snapshots.h"

namespace dvrview {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Rounds to one decimal and keeps the sign: 1.96 becomes "2.0x" and -1.04 becomes "-1.0x".
std::string SpeedText(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", speed);
  return text;
}

}  // namespace

// The measuring window is recordSeconds * 250 in milliseconds, held between 200 and 800: 3 seconds
// give 750 ms, 5 seconds give 800 instead of 1250, and half a second gives 200 instead of 125.
PlaybackDemo::PlaybackDemo(Host& host, Reporter& reporter, Watcher& watcher, std::filesystem::path folder,
                           double recordSeconds)
    : host_(host),
      reporter_(reporter),
      watcher_(watcher),
      folder_(std::move(folder)),
      // A quarter of the recording at normal speed, then half of it at twice the speed.
      window_(std::clamp(std::chrono::milliseconds(static_cast<int64_t>(recordSeconds * 250)), 200ms, 800ms)) {}

// The callbacks given to the watcher capture this object, and the watcher is only referenced here
// and may live on. Without the removal it would call into a destroyed object, also after a step
// that threw halfway.
PlaybackDemo::~PlaybackDemo() {
  watcher_.SetPlayers(nullptr);
  watcher_.SetDownload(nullptr);
}

// Gives the current slot or throws, so that a step run without a slot, or after playback ended,
// fails with a message instead of using a null pointer.
PlaySlot& PlaybackDemo::Slot() {
  if (!slot_ || !slot_->alive()) throw HostError("the play slot has ended");
  return *slot_;
}

void PlaybackDemo::Say(const std::string& text, const PlayStatus& status) {
  reporter_.Say("playback", "playback: " + text + ": " + PlayStatusText(status), PlayStatusJson(status));
}

// Divides the recorded time that passed by the real time that passed. Stamps going from 1000 to
// 1750 in 0.75 s give 1.0, and stamps falling from 2000 to 500 in the same time give -2.0.
double PlaybackDemo::MeasureSpeed(std::chrono::milliseconds time) {
  // The first picture of the new motion is where the measure starts.
  const uint64_t before = Slot().Status().pictures;
  const auto until = Clock::now() + 2s;
  // Waits for two new pictures: from a count of 10 it goes on at 12. One picture still left over
  // from the previous motion is thereby not taken as the start.
  while (Slot().Status().pictures <= before + 1) {
    if (Clock::now() > until || Interrupted()) throw HostError("no pictures came in the new motion");
    watcher_.Watch(10ms);
  }
  const PlayStatus first = Slot().Status();
  const auto start = Clock::now();
  watcher_.Watch(time);
  const PlayStatus last = Slot().Status();
  // The real time is measured instead of using the requested one, since Watch need not return
  // exactly on time.
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  // The stamps belong to their file, so a difference across two files would say nothing about
  // speed.
  if (last.file != first.file) throw HostError("the slot moved to another file while measured");
  return double(last.fileStampMs - first.fileStampMs) / 1000.0 / wall;
}

std::string PlaybackDemo::PlayRecording(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) throw HostError("there is no recording to play");
  PlayListRequest request;
  request.files = files;
  request.kind = 1;  // the recording log's files
  request.caption = "Recording";
  slot_ = std::make_unique<PlaySlot>(host_.modules().rewindor, host_.playback(), request);
  // Looks at slot_ on each call, so it gives an empty list while there is no slot and picks up the
  // one PlayDownload makes later without being set again.
  watcher_.SetPlayers([this] {
    return slot_ && slot_->alive() ? std::vector<PlayStatus>{slot_->Status()} : std::vector<PlayStatus>{};
  });
  Say("opened", Slot().Status());
  const double speed = MeasureSpeed(window_);
  const PlayStatus status = Slot().Status();
  Say("playing", status);
  // The wide limits around 1.0 allow for the short measuring window, in which a picture more or
  // less shifts the result noticeably.
  if (speed < 0.5 || speed > 1.6) throw HostError("normal speed showed " + SpeedText(speed) + " of the recording's time");
  return std::to_string(status.entries) + " recorded files as one list in slot " + std::to_string(status.index) +
         ", " + std::to_string(status.frame->width) + "x" + std::to_string(status.frame->height) + " at " +
         SpeedText(speed) + " from " + TimeText(status.frame->stamp);
}

// Goes on with the slot that PlayRecording opened. Each motion is measured right after its
// request, and both are reported before either speed is judged.
std::string PlaybackDemo::FastAndReverse() {
  PlaySlot& slot = Slot();
  if (!slot.Fast()) throw HostError("fast forward was refused");
  const double fast = MeasureSpeed(window_);
  Say("fast forward", slot.Status());
  // The first press of reverse plays backward at normal speed, the second twice as fast.
  if (!slot.Rewind() || !slot.Rewind()) throw HostError("fast backward was refused");
  const double backward = MeasureSpeed(window_);
  Say("backward", slot.Status());
  if (fast < 1.3) throw HostError("fast forward showed only " + SpeedText(fast));
  // Backward speeds are negative, so faster means smaller: -1.8 passes and -0.9 fails.
  if (backward > -1.0) throw HostError("backward showed " + SpeedText(backward) + ", its time stamps did not fall");
  return "fast forward level 1 at " + SpeedText(fast) + ", backward level 1 at " + SpeedText(backward) +
         " (the time stamps fall)";
}

std::string PlaybackDemo::Snapshot() {
  PlaySlot& slot = Slot();
  if (!slot.Pause()) throw HostError("pause was refused");
  // Lets pictures already on their way arrive before the count is taken; they would otherwise be
  // mistaken for the step's picture.
  watcher_.Watch(100ms);
  const uint64_t before = slot.Status().pictures;
  if (!slot.StepForward()) throw HostError("a step was refused");
  const auto until = Clock::now() + 2s;
  while (slot.Status().pictures == before && Clock::now() < until && !Interrupted()) watcher_.Watch(20ms);
  // The loop above stops at the first new picture. This extra wait gives a second one the chance
  // to show up, so that the test for exactly one can catch it.
  watcher_.Watch(200ms);
  const PlayStatus status = slot.Status();
  Say("paused and stepped", status);
  if (status.pictures != before + 1) {
    throw HostError("a step showed " + std::to_string(status.pictures - before) + " pictures, not one");
  }
  const std::filesystem::path path =
      WritePlaybackSnapshot(host_, reporter_, slot.index(), folder_ / "snapshots", "playback.png");
  // Closes the slot only after the snapshot has used its index. The reference slot is invalid from
  // here on, while status is a copy and can still be read.
  slot_.reset();
  return "paused, one picture stepped, " + path.filename().string() + " of " + TimeText(status.frame->stamp) +
         " written";
}

std::string PlaybackDemo::DownloadRecording(const DeviceLogin& login) {
  const std::vector<ListedRecording> list = ListDeviceRecordings(host_, login);
  std::string names;
  for (const ListedRecording& recording : list) names += (names.empty() ? "" : ", ") + recording.name;
  reporter_.Say("search-list", "download: the simulator lists " + names, JsonObject().Add("count", uint64_t{list.size()}));
  const ListedRecording recording = ChooseRecording(list, std::nullopt, std::nullopt);
  const std::filesystem::path folder = folder_ / "downloads";
  std::filesystem::create_directories(folder);
  download_ = std::make_unique<Download>(host_, login, recording, folder, false);
  // Reads download_ without a check, so it is set only once the download exists.
  watcher_.SetDownload([this] {
    return std::optional<StatusLine::DownloadBar>({download_->progress().percent, download_->progress().file});
  });
  // Starts below any real percentage, so that 0 % is reported too; afterwards a line appears only
  // when the number changes.
  int shown = -1;
  const auto until = Clock::now() + 30s;
  while (!download_->finished()) {
    if (Clock::now() > until || Interrupted()) throw HostError("the download did not end within 30 s");
    for (const HostEvent& event : watcher_.Watch(100ms)) {
      if (!download_->Take(event) || download_->progress().percent == shown) continue;
      shown = download_->progress().percent;
      reporter_.Say("download-progress", "download: " + std::to_string(shown) + " %",
                    JsonObject().Add("percent", shown).Add("file", download_->progress().file));
    }
  }
  watcher_.SetDownload(nullptr);
  // A failed download also ends the loop, so success has to be checked separately.
  if (download_->progress().state == DownloadState::kFailed) throw HostError(download_->progress().failure);
  // PlayDownload passes this row number on with its request, so it has to be kept beyond this
  // step.
  downloadLogId_ = download_->Log();
  const std::vector<RecordedFile> files = ReportRecordingFiles(reporter_, folder);
  uintmax_t bytes = 0;
  for (const RecordedFile& file : files) bytes += file.size;
  return recording.name + " (channel " + std::to_string(recording.channel) + ") in " +
         std::to_string(download_->Parts().size()) + " parts, " + std::to_string(files.size()) + " files, " +
         ByteSize(bytes) + ", " + std::to_string(download_->progress().statuses.size()) +
         " status messages, download log row " + std::to_string(downloadLogId_);
}

// Needs DownloadRecording to have run, with a result of at least two parts, since it has to move
// on to another file.
std::string PlaybackDemo::PlayDownload() {
  if (!download_) throw HostError("nothing was downloaded");
  PlayListRequest request;
  request.files = download_->Parts();
  request.kind = 2;  // marked in the download's own log row
  request.logId = downloadLogId_;
  request.caption = "Downloaded";
  slot_ = std::make_unique<PlaySlot>(host_.modules().rewindor, host_.playback(), request);
  // Measured before Next is called, because MeasureSpeed refuses a change of file.
  const double speed = MeasureSpeed(600ms);
  const std::string firstFile = Slot().Status().file;
  Say("downloaded part", Slot().Status());
  if (!Slot().Next()) throw HostError("the next part did not play");
  watcher_.Watch(600ms);
  const PlayStatus status = Slot().Status();
  Say("next part", status);
  // The slot naming a new file is not enough: the picture on show must itself come from that file,
  // or it could be the last one of the part before.
  if (status.file == firstFile || !status.frame || status.frame->file != status.file) {
    throw HostError("the pictures are not from the next part");
  }
  slot_.reset();
  return std::filesystem::path(firstFile).filename().string() + " at " + SpeedText(speed) + ", then " +
         std::filesystem::path(status.file).filename().string() + " from " + TimeText(status.frame->stamp);
}

}  // namespace dvrview
