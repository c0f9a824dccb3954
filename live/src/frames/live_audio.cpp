// QIV_GetRawAudio and the volume settings.
//
// The audio output object wants its playing, opening and volume changes
// serialised; the library state's audio lock does that for every user of it
// in this library. It is a leaf lock: nothing else is taken while it is held.
#include "live/src/frames/live_audio.h"

#include <span>

#include "live/src/frames/frame_handlers.h"
#include "live/src/state/library_state.h"

namespace onwatch {

int HandleRawAudio(LibraryState& state, int n, DvrLiveAudioPacket* packet) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || !session->running()) return 1;  // not wanted
  const std::shared_ptr<dvr::AudioOutput> audio = state.Audio();
  if (!audio || packet == nullptr) return 0;
  if (packet->samples == nullptr && packet->length != 0) return 0;

  const std::span<const uint8_t> samples(static_cast<const uint8_t*>(packet->samples), packet->length);
  dvr::MutexLock lock(state.audioLock);
  const int queued = audio->Play(packet->format, samples);
  packet->queueDepth = audio->QueueDepth();
  return queued;
}

bool SetLiveAudioVolume(LibraryState& state, uint16_t volume) {
  const std::shared_ptr<dvr::AudioOutput> audio = state.Audio();
  if (!audio) return false;
  audio->SetVolume(uint32_t{volume} * 0x10001u);
  dvr::MutexLock lock(state.audioLock);
  audio->ApplyVolume();
  return true;
}

bool SetLiveVolumeControl(LibraryState& state, bool on) {
  const std::shared_ptr<dvr::AudioOutput> audio = state.Audio();
  if (!audio) return false;
  audio->SetVolumeControl(on);
  return true;
}

}  // namespace onwatch
