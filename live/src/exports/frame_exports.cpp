// The engine's data callbacks.
#include "dvr/onwatch.h"
#include "live/src/frames/frame_handlers.h"

DVR_EXPORT int QIV_GetBits(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleBits(session, record);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int QIV_GetRawImage(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleRawImage(session, record);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int QIV_GetRawAudio(unsigned char session, long record, long /*ignored*/) {
  try {
    return onwatch::HandleRawAudio(session, record);
  } catch (...) {
    return 0;
  }
}
