// One play list in a play slot of the playback library, as a player drives
// it: opened from a list of files, commanded (play, pause, step, fast
// forward and backward through the levels, seek, next and previous file,
// back to the start), and asked what it is doing. Host thread only, between
// pumps of the message window, which answers the slot's engine events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/src/core/module_api.h"
#include "host/src/core/playback_view.h"

namespace dvrview {

struct PlayListRequest {
  std::vector<std::filesystem::path> files;
  // Where the files are logged, for marking a damaged one: 1 the recording
  // log (by file), any other kind the download log row logId.
  uint8_t kind = 1;
  int32_t logId = 0;
  bool loop = false;        // after the last file comes the first again
  std::string caption;      // the pictures' caption (at most 51 bytes)
};

// What the slot does now.
struct PlayStatus {
  int index = 0;
  bool released = false;  // the library has ended the slot (no file of the list plays)
  int state = 0;          // REWINDOR_STATE_...
  int level = 0;          // speed level 0..4
  int speed = 0;          // times the recording's pace: 1, 2, 4.. forward, negative backward, 0 still
  std::string file;       // the file the slot plays
  int entry = 0;          // its place in the list, 0-based
  int entries = 0;        // files in the list
  uint64_t pictures = 0;  // pictures shown since the slot opened
  // The engine's marks of the last picture: its number among the file's
  // pictures and its stamp in milliseconds from the file's start. Every
  // picture sets them, where the frame report's time stamp moves only with
  // whole seconds.
  int32_t pictureNumber = 0;
  int32_t fileStampMs = 0;
  std::optional<PlayFrame> frame;  // the last frame report
};

// The word for a play state: "playing", "paused", "fast forward", ...
const char* PlayStateName(int state);
// The motion in words: "1x forward", "4x backward", "paused", "at the end", ...
std::string MotionText(const PlayStatus& status);

class PlaySlot {
 public:
  // Opens the list in the lowest free slot and starts its first file that
  // plays; missing files are dropped by the library. HostError when no slot
  // is free, a path is too long, or no file of the list plays.
  PlaySlot(const RewindorApi& rewindor, PlaybackView& view, const PlayListRequest& request);
  ~PlaySlot();  // releases the slot unless the library already has
  PlaySlot(const PlaySlot&) = delete;
  PlaySlot& operator=(const PlaySlot&) = delete;

  int index() const { return index_; }
  // False once the library has released the slot.
  bool alive() const;

  // Each true when the library took the command.
  bool Play();          // forward at normal speed
  bool Pause();         // pause, or resume from pause
  bool Fast();          // fast forward, one level faster a call
  bool Rewind();        // backward, from normal speed one level faster a call
  bool StepForward();   // one picture forward (pausing first)
  bool StepBackward();  // one picture back (pausing first)
  bool Seek(int seconds);  // to seconds from the file's first picture
  bool Next();          // the next file of the list
  bool Previous();      // the file before
  bool Restart();       // paused at the beginning of the file

  PlayStatus Status() const;

 private:
  bool Paused() const;

  const RewindorApi& rewindor_;
  PlaybackView& view_;
  int index_ = 0;
  RewindorPlaySlot* record_ = nullptr;  // the library's, while alive()
};

}  // namespace dvrview
