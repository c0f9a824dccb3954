// The DVR status a picture reports: the PTZ channel state and its messages.
#include "live/src/frames/dvr_status.h"

#include <cstdio>

#include "live/src/state/session.h"

namespace onwatch {

namespace {

// Camera kinds of the per-channel table that are PTZ cameras.
constexpr bool IsPtzCameraKind(uint8_t kind) {
  return kind == 8 || kind == 11 || kind == 18 || kind == 26 || kind == 28;
}

}  // namespace

FrameNotices TrackDvrStatus(int32_t status, DvrLiveSession& record, const DvrConnectBlock& kept,
                            DvrDisplayRecord& display) {
  FrameNotices notices;
  DvrLoginParams& login = record.login;
  // A refresh asked for by the host makes the next state count as changed.
  auto refresh = AtomicField(record.refreshRequest);
  const bool refreshAsked = refresh.load() != 0;

  if ((status & kDvrStatusBit7) != 0) {
    if (login.ptzChannelFlag != 0 || refreshAsked) {
      refresh.store(0);
      login.ptzChannelFlag = 0;
      notices.ptzState = true;
    }
  } else {
    const int channel = status & 0x0F;
    const bool ptz = channel != 0 && IsPtzCameraKind(kept.channels[channel].cameraKind);
    if (ptz) {
      if (login.ptzChannelFlag == 0 || refreshAsked || login.currentChannel != channel) {
        refresh.store(0);
        login.ptzChannelFlag = 1;
        login.currentChannel = static_cast<uint8_t>(channel);
        notices.ptzState = true;
      }
    } else if (login.ptzChannelFlag != 0 || refreshAsked || login.currentChannel != 0) {
      refresh.store(0);
      login.ptzChannelFlag = 0;
      login.currentChannel = 0;
      notices.ptzState = true;
    }
  }

  auto statusFlag = AtomicField(record.dvrStatus);
  if ((status & kDvrStatusBit6) != 0) {
    statusFlag.store(0);
  } else {
    if (statusFlag.load() == 0) {
      statusFlag.store(1);
      notices.statusBitClear = true;
    }
    const int selected = status & 0x1F;
    if (kept.channelSelect != 0 && selected != 0) {
      std::snprintf(display.titleText, sizeof display.titleText, "CH%d", selected);
    }
  }
  return notices;
}

}  // namespace onwatch
