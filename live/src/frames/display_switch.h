// Which sessions are shown and which one is heard. A session's display mode
// (0 hidden, 2 video, 3 video and audio) is what the engine is told; at most
// one session, the audio session, is given audio by these switches.
#pragma once

namespace onwatch {

class LibraryState;

inline constexpr int kModeHidden = 0;
inline constexpr int kModeVideo = 2;
inline constexpr int kModeVideoAndAudio = 3;

void SwitchDisplay(LibraryState& state, int show, int hide, int session, bool withAudio);
void SwitchSessionAudio(LibraryState& state, int session, bool on, bool remember);
bool SessionHasAudio(const LibraryState& state, int session);
void SwitchMapImageShow(LibraryState& state, int session, int show);

}  // namespace onwatch
