// The engine's picture, recording-data and audio callbacks. This holds what
// the session life cycle needs of them (which deliveries a session takes, and
// that a picture clears the session's warning); the picture conversion,
// display record, overlays, recorder hook and audio playback build on it.
#pragma once

namespace onwatch {

int HandleRawImage(int session, long imageRecord);
int HandleBits(int session, long bitsRecord);
int HandleRawAudio(int session, long audioPacket);

}  // namespace onwatch
