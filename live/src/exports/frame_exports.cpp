// The engine's data callbacks.
#include "dvr/onwatch.h"
#include "live/src/exports/with_library.h"
#include "live/src/frames/frame_handlers.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

// Turns the engine's integer arguments back into record pointers and hands them to the frame
// handlers with the library state. The record type depends on the callback, and the third argument
// is not read. A handler that throws gives 0.
DVR_EXPORT int QIV_GetBits(unsigned char session, long record, long /*ignored*/) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::HandleBits(state, session, reinterpret_cast<const DvrLiveBits*>(record));
  });
}

DVR_EXPORT int QIV_GetRawImage(unsigned char session, long record, long /*ignored*/) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::HandleRawImage(state, session, reinterpret_cast<const DvrLiveImage*>(record));
  });
}

// The audio record is passed on as writable, unlike the const bits and image records.
DVR_EXPORT int QIV_GetRawAudio(unsigned char session, long record, long /*ignored*/) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::HandleRawAudio(state, session, reinterpret_cast<DvrLiveAudioPacket*>(record));
  });
}
