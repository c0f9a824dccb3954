// Downloads of a device's recordings through the playback library: the
// device's search list, the choice of a recording, the download itself
// followed through its status messages (its progress, the file it is on,
// how it ended), the files it wrote, and its row in the download log. What
// the person sees of it is the caller's: a terminal's progress bar, a page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/jobs/config_query.h"
#include "host/src/jobs/device_login.h"

namespace dvrview {

// Logs in to the device for a moment, starts a search of its recordings
// from the year 2000 on and reads the list it found. HostError when the
// device refuses.
std::vector<ListedRecording> ListDeviceRecordings(Host& host, const DeviceLogin& login);

// The recording of that name, else the first of that channel, else the
// first listed. HostError when the list has none that fits.
ListedRecording ChooseRecording(const std::vector<ListedRecording>& list, const std::optional<std::string>& name,
                                std::optional<int> channel);

// The file name a recording's files start with in the download folder: its
// name with everything but ASCII letters, digits, '-' and '_' made '_', so
// that no name a device sends can leave the folder or hide a file.
std::string DownloadFileBase(std::string_view recordingName);

enum class DownloadState { kRunning, kDone, kFailed };

struct DownloadProgress {
  DownloadState state = DownloadState::kRunning;
  int percent = 0;        // of the recording's time on disk
  int part = 0;           // the part being written (0 the first)
  std::string file;       // the file being written
  std::string failure;    // why it failed
  std::vector<int> statuses;  // the status codes of the messages, in order
};

class Download {
 public:
  // Starts the download of recording into folder (which must exist);
  // show: play it in the download slot while it arrives. HostError when
  // the library or the engine refuses it.
  Download(Host& host, const DeviceLogin& login, const ListedRecording& recording, const std::filesystem::path& folder,
           bool show);
  ~Download();  // stops a download still running
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // Takes one message of the host: true when it was the download's.
  bool Take(const HostEvent& event);
  const DownloadProgress& progress() const { return progress_; }
  bool finished() const { return progress_.state != DownloadState::kRunning; }
  const ListedRecording& recording() const { return recording_; }

  // The first part's data file; the group file beside it.
  const std::filesystem::path& target() const { return target_; }
  std::filesystem::path group() const;
  // The data files written so far, part 0 first.
  std::vector<std::filesystem::path> Parts() const;

  // Adds the download's row to the download log (the first part as its
  // file) and returns the row's ID, which a play list of its parts is
  // marked under; 0 without a log database.
  int32_t Log();

 private:
  void Fail(std::string why);

  Host& host_;
  DeviceAddress device_;  // for the log row; the password is not kept
  ListedRecording recording_;
  std::filesystem::path target_;
  DownloadProgress progress_;
  bool running_ = false;
};

}  // namespace dvrview
