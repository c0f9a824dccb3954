// A host of the playback library for integration tests: libRewindor.so with
// this engine, a message window it answers as a host does (an engine event
// is answered with PlaybackHandleError), a display callback that reads the
// number each picture carries, and a play callback that keeps the frame
// info records.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dvr/platform.h"
#include "dvr/rewindor.h"
#include "dvr/status_records.h"

namespace dvrengine::testing {

struct HostPicture {
  std::chrono::steady_clock::time_point at;
  std::optional<uint16_t> number;
  int width = 0;
  int height = 0;
  std::string caption;
};

struct PlayReport {
  int index = 0;
  int code = 0;
  RewindorFrameInfo info{};  // for codes 0 and 7
  std::string slotPath;      // for code 8: the slot's current file
};

struct HostMessage {
  UINT id = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DvrDownloadStatus status{};  // 2033: the record it named, read when it came
};

// What a play list is started with.
struct PlayList {
  std::vector<std::string> files;
  uint8_t kind = 1;           // 1: the recording log, else the download log
  int32_t logId = 0;
  bool autoAdvance = true;
  bool timeRange = false;
  SYSTEMTIME rangeStart{};
  bool hasRangeEnd = false;
  SYSTEMTIME rangeEnd{};
};

class PlaybackHost {
 public:
  // databaseModule: the log database library, or null.
  explicit PlaybackHost(HMODULE databaseModule = nullptr);
  ~PlaybackHost();
  PlaybackHost(const PlaybackHost&) = delete;
  PlaybackHost& operator=(const PlaybackHost&) = delete;

  DvrPlaybackEngine* engine() const { return engine_; }
  // PlaybackInitial, the list filled in, PlaybackStart: the slot's index, or 0.
  int Start(const PlayList& list);

  std::vector<HostPicture> Pictures() const;
  size_t PictureCount() const;
  std::vector<PlayReport> Reports() const;
  std::vector<HostMessage> Messages() const;
  void Forget();

  // Handles window messages until pred holds or limit passes; pred's last answer.
  bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);
  void PumpFor(std::chrono::milliseconds time) { PumpUntil([] { return false; }, time); }
  // True once a message with id (and wParam) came.
  bool Got(UINT id, WPARAM wParam) const;
  size_t Count(UINT id, WPARAM wParam) const;

 private:
  static int OnDisplay(void* user, const DvrDisplayRecord* record);
  static void OnPlay(void* user, int index, int code, void* record);
  void Handle(const MSG& msg);

  DvrPlaybackEngine* engine_ = nullptr;
  HWND window_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<HostPicture> pictures_;
  std::vector<PlayReport> reports_;
  std::vector<HostMessage> messages_;
};

}  // namespace dvrengine::testing
