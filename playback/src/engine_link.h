// The playback library's side of the stream engine: one call per engine
// operation, routed by index so that the download slot (17) reaches the
// download operations while play slots reach the per-slot ones. Without an
// engine every operation answers 0 and nothing happens.
#pragma once

#include <cstdint>

#include "dvr/rewindor.h"
#include "dvr/stream_engine.h"

namespace rewindor {

// A play control command: (mode, direction, level).
struct PlayCommand {
  int mode;
  int direction;
  int level;

  static constexpr PlayCommand Run(int direction, int level) { return {0, direction, level}; }
  friend bool operator==(const PlayCommand&, const PlayCommand&) = default;
};
inline constexpr PlayCommand kPauseCommand{1, 255, 255};
inline constexpr PlayCommand kStepForwardCommand{2, 0, 255};
inline constexpr PlayCommand kStepBackwardCommand{2, 1, 255};
inline constexpr PlayCommand kResumeCommand{255, 255, 255};

class EngineLink {
 public:
  explicit EngineLink(DvrPlaybackEngine* engine) : engine_(engine) {}

  bool Present() const { return engine_ != nullptr; }

  int RegisterCallbacks(const DvrPlaybackCallbacks& callbacks);
  // Play slots only; 1 = opened.
  int OpenFile(int index, const RewindorOpenRequest& request);
  // Closes a play slot's file or stops the download (17). After it returns no
  // callback for that index runs until it is opened again.
  void Close(int index);
  // 1 = accepted.
  int Control(int index, PlayCommand command);
  void SwitchDisplay(int index, int displayMode);
  // Seeks to the beginning: the play slot's position 0, or the download adjust.
  void Rewind(int index);
  // Play slots only; the engine's answer.
  int Adjust(int index, int selector, int value);
  int StartDownload(const RewindorDownloadRequest& request);

 private:
  DvrPlaybackEngine* engine_;
};

}  // namespace rewindor
