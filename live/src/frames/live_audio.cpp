// QIV_GetRawAudio and the volume settings.
//
// The audio output object wants its playing, opening and volume changes
// serialised; audioMutex does that for every user of it in this library. It
// is a leaf lock: nothing else is taken while it is held.
#include "live/src/frames/live_audio.h"

#include <mutex>
#include <span>

#include "live/src/frames/frame_handlers.h"
#include "live/src/state/library_state.h"

namespace onwatch {

namespace {
std::mutex& AudioMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

int HandleRawAudio(int n, DvrLiveAudioPacket* packet) {
  LibraryState& state = LibraryState::Get();
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || !session->running()) return 1;  // not wanted
  const std::shared_ptr<dvr::AudioOutput> audio = state.Audio();
  if (!audio || packet == nullptr) return 0;
  if (packet->samples == nullptr && packet->length != 0) return 0;

  const std::span<const uint8_t> samples(static_cast<const uint8_t*>(packet->samples), packet->length);
  std::lock_guard lock(AudioMutex());
  const int queued = audio->Play(packet->format, samples);
  packet->queueDepth = audio->QueueDepth();
  return queued;
}

void SetLiveAudioVolume(uint16_t volume) {
  const std::shared_ptr<dvr::AudioOutput> audio = LibraryState::Get().Audio();
  if (!audio) return;
  audio->SetVolume(uint32_t{volume} * 0x10001u);
  std::lock_guard lock(AudioMutex());
  audio->ApplyVolume();
}

void SetLiveVolumeControl(bool on) {
  if (const std::shared_ptr<dvr::AudioOutput> audio = LibraryState::Get().Audio()) audio->SetVolumeControl(on);
}

}  // namespace onwatch
