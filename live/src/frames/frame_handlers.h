// The engine's picture, recording-data and audio callbacks (QIV_GetRawImage,
// QIV_GetBits, QIV_GetRawAudio), on engine threads. Each is safe for any
// session number and any record the engine hands over, NULL included.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

class LibraryState;

// Pictures larger than this on either side are ignored like empty ones: their
// byte counts would not fit the sizes the picture path computes with.
inline constexpr int kMaxPictureSide = 16384;

// Shows a picture: converts it when the session needs that, hands the display
// record to the session's display callback, keeps the picture's information
// (posted at most every 2 seconds over all sessions) and makes the motion copy.
int HandleRawImage(LibraryState& state, int session, const DvrLiveImage* image);

// Passes recording data to the recorder module with the session's recording
// state, keeps its information (posted like the picture information) and
// announces the first data without signal.
int HandleBits(LibraryState& state, int session, const DvrLiveBits* bits);

// Plays an audio packet through the library's audio output. 1 when the
// session is not running (the packet is not wanted), else 1 queued, 0 dropped.
int HandleRawAudio(LibraryState& state, int session, DvrLiveAudioPacket* packet);

}  // namespace onwatch
