// The playback side of the page, done on the host's thread: the recordings
// the log database lists, played in play slots with a player's commands,
// each file's index for the timeline, and downloads of a device's
// recordings with their progress. Answers are JSON text for the page;
// HostError carries a refusal in words.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/core/play_slot.h"
#include "host/src/jobs/download.h"

namespace dvrview {

class WebPlayer {
 public:
  // Downloads go into downloadFolder (made when missing).
  WebPlayer(Host& host, std::filesystem::path downloadFolder);

  PictureBoard& pictures() { return host_.playback().pictures(); }

  // Host thread only, from here on.
  // The recordings of the recording log and the download log, oldest first.
  std::string Recordings();
  // Opens a play slot with recording id ("r5": row 5 of the recording log,
  // "d2": row 2 of the download log) and the recordings after it from the
  // same device, and starts it; the slot's status.
  std::string Open(const std::string& id);
  // A player's command word (play, pause, step, back, fast, reverse,
  // seek S, next, previous, restart) on slot; the slot's status after it.
  std::string Command(int slot, const std::string& command);
  std::string Status(int slot);
  // The index of the file the slot plays: its seconds and device times.
  std::string Index(int slot);
  std::string Close(int slot);

  // The device's own recordings, from its search list.
  std::string DeviceRecordings(const DeviceLogin& login);
  // Starts downloading the device's recording named name (one at a time).
  std::string StartDownload(const DeviceLogin& login, const std::string& name);
  std::string DownloadStatus() const;

  // Follows the download through the host's messages.
  void Take(const HostEvent& event);

 private:
  PlaySlot& Slot(int slot);  // HostError when the page has no such slot open

  Host& host_;
  std::filesystem::path downloadFolder_;
  std::map<int, std::unique_ptr<PlaySlot>> slots_;
  std::map<std::string, std::vector<ListedRecording>> listed_;  // by device, the last search list
  std::unique_ptr<Download> download_;
  bool downloadLogged_ = false;
};

}  // namespace dvrview
