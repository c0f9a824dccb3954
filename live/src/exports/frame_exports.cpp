// The engine's data callbacks.
#include "dvr/onwatch.h"
#include "live/src/frames/frame_handlers.h"

DVR_EXPORT int QIV_GetBits(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleBits(session, reinterpret_cast<const DvrLiveBits*>(record));
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int QIV_GetRawImage(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleRawImage(session, reinterpret_cast<const DvrLiveImage*>(record));
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int QIV_GetRawAudio(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleRawAudio(session, reinterpret_cast<DvrLiveAudioPacket*>(record));
  } catch (...) {
    return 0;
  }
}
