// Building the display record of one picture: the picture itself, the texts
// drawn over it (camera titles and extra text, a DVR's date and camera
// titles) and the DVR status a picture reports, which moves the session's PTZ
// channel state and produces the messages that announce it.
#pragma once

#include <cstdint>

#include "dvr/onwatch.h"

namespace onwatch {

// Everything the record is made from. The caller holds the session's frame
// semaphore and data lock; record's title and DVR status fields are updated.
struct DisplayContext {
  DvrLiveSession& record;
  const DvrConnectBlock& kept;
  const DvrTitleBlock* titles;  // the DVR title block, or nullptr
  const DvrLiveImage& image;
  const void* pixels;           // the picture as shown (converted or not)
  int32_t recordingState;
};

// Messages the picture asks for (ONWATCH_MSG_FRAME_INFO, lParam the session):
// to be posted once the locks are released.
struct FrameNotices {
  bool ptzState = false;      // wParam 4
  bool statusBitClear = false; // wParam 3
};

FrameNotices ComposeDisplayRecord(const DisplayContext& context, DvrDisplayRecord& display);

}  // namespace onwatch
