// The player: everything one initialisation of the library holds (its slots,
// its host, its frame info records, the current download and the bindings to
// the engine, the database and the recorder), and the process-wide state that
// outlives it (the kept engine, the audio routing and the audio settings).
//
// Threads: the host's thread creates and destroys the player and changes its
// slots. Engine threads reach it only through the callback gate and touch
// only what is marked for them below.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "common/audio_output.h"
#include "dvr/rewindor.h"
#include "playback/src/download_board.h"
#include "playback/src/engine_link.h"
#include "playback/src/faulty_files.h"
#include "playback/src/host_link.h"
#include "playback/src/recorder_link.h"
#include "playback/src/slot_table.h"

namespace rewindor {

// Which slot has its audio on. Host thread.
struct AudioRouting {
  int currentIndex = 0;  // 0 = none, 1..16 a play slot, 17 the download
  bool enabled = true;   // files open with audio only while this is set
};

// Host-thread state that outlives one initialisation.
struct ProcessState {
  DvrPlaybackEngine* keptEngine = nullptr;
  AudioRouting audio;
  // Holds only the volume settings; it never opens a device.
  std::unique_ptr<dvr::AudioOutput> audioSettings;

  // The low 16 bits of volume become the volume of both channels.
  void SetVolume(int32_t volume);
};

class Player {
 public:
  Player(EngineLink engine, FaultyFileMarker faultyFiles, RecorderLink recorder, ProcessState& process)
      : engine_(engine), faultyFiles_(faultyFiles), recorder_(std::move(recorder)), process_(process) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // ---- Immutable after construction ----
  EngineLink& engine() { return engine_; }
  const FaultyFileMarker& faultyFiles() const { return faultyFiles_; }
  const RecorderLink& recorder() const { return recorder_; }

  // ---- Host thread ----
  ProcessState& process() { return process_; }
  AudioRouting& audio() { return process_.audio; }

  // ---- Host thread changes, engine threads read ----
  SlotTable& slots() { return slots_; }
  HostWindow& window() { return window_; }
  DisplayCallbackSlot& displayCallback() { return displayCallback_; }
  PlayCallbackSlot& playCallback() { return playCallback_; }

  // ---- Engine threads write while the slot's file is open; the host's
  // thread clears them while it is closed ----
  // The frame info record of index 1..16, or of the download (17).
  RewindorFrameInfo& FrameInfo(int index) {
    return frameInfo_[index == REWINDOR_DOWNLOAD_INDEX ? 0 : static_cast<size_t>(index)];
  }
  DownloadBoard& download() { return download_; }
  // The last repair percentage posted (engine threads only).
  std::atomic<int32_t>& lastRepairPercent() { return lastRepairPercent_; }

  // Calls the play callback, if one is set.
  void ReportToPlayCallback(int index, int code, void* record) const;

 private:
  EngineLink engine_;
  FaultyFileMarker faultyFiles_;
  RecorderLink recorder_;
  ProcessState& process_;

  SlotTable slots_;
  HostWindow window_;
  DisplayCallbackSlot displayCallback_;
  PlayCallbackSlot playCallback_;

  std::array<RewindorFrameInfo, REWINDOR_PLAY_SLOTS + 1> frameInfo_{};
  DownloadBoard download_;
  std::atomic<int32_t> lastRepairPercent_{0};
};

}  // namespace rewindor
