// A notification of the libraries, told in words: what the message window
// received, for the person watching and for scripts.
#pragma once

#include <string>

#include "dvr/types.h"

namespace dvrview {

enum class EventKind {
  kLost,            // a session's connection was lost
  kReconnecting,    // the reconnect worker begins an attempt
  kReconnectWait,   // an attempt failed, or the worker changed its waiting
  kRelogged,        // the worker logged the session in again
  kExtraOption,     // the device reported its extra option at reconnection
  kEngineWarning,   // the engine's warning codes
  kEventNotice,     // an event the device raised (motion, alarm, video loss)
  kNoSignal,        // recording data without signal
  kPictureInfo,     // the periodic information of the last picture
  kRecordingInfo,   // the periodic information of the last recording data
  kDvrStatus,       // a DVR reports trouble in its status
  kPtzState,        // the PTZ state of a DVR's shown channel changed
  kPlaybackSlot,    // a play slot reached an end, failed, moved or was released
  kDownload,        // download progress
  kDiskFull,        // the download's disk is full
  kRepair,          // repair progress
  kOther,           // a message no library documents
};

// The word scripts see for a kind.
const char* EventKindName(EventKind kind);

struct HostEvent {
  EventKind kind = EventKind::kOther;
  int session = 0;     // live session 1..16, play slot 1..18, or 0
  DWORD postedMs = 0;  // monotonic milliseconds when it was posted
  std::string text;    // one readable line
  // The periodic information messages: shown as lines only when asked for.
  bool periodic() const { return kind == EventKind::kPictureInfo || kind == EventKind::kRecordingInfo; }
};

}  // namespace dvrview
