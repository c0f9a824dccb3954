// The C ABI of the library: each export checks that the library is
// initialised, hands its arguments to the C++ behind it and turns the outcome
// into the integer its public header gives. No exception crosses this boundary
// (dvr::AtBoundary).
#include "common/export_boundary.h"
#include "dvr/rewindor.h"
#include "playback/src/display_audio.h"
#include "playback/src/downloads.h"
#include "playback/src/engine_events.h"
#include "playback/src/frames.h"
#include "playback/src/library.h"
#include "playback/src/navigation.h"
#include "playback/src/play_control.h"

using rewindor::Library;
using rewindor::Player;

namespace {

// Runs body with the player of the host's thread; failure when the library is
// not initialised or body throws.
template <class Result, class Body>
Result WithPlayer(Result failure, Body&& body) {
  // The player is looked up inside the guard on each call, so a call before initialisation or
  // after closing gets the failure value, as does one whose body throws. The explicit Result
  // return type converts both branches of the conditional to one type.
  return dvr::AtBoundary(failure, [&]() -> Result {
    Player* player = Library::Instance().player();
    return player ? body(*player) : failure;
  });
}

template <class Body>
void WithPlayer(Body&& body) {
  // The 0 is only a placeholder that lets the value-returning form serve void exports; without a
  // player the call simply does nothing.
  WithPlayer(0, [&](Player& player) {
    body(player);
    return 0;
  });
}

// Runs an engine callback with the player, if the library is initialised.
template <class Body>
int InCallback(Body&& body) {
  dvr::AtBoundary([&] {
    // The pass is a local of the whole lambda and so outlives body. Closing withdraws the gate
    // before it destroys the player, which is what keeps the player alive while a callback is
    // still using it.
    auto pass = Library::Instance().gate().Enter();
    if (Player* player = pass.player()) body(*player);
  });
  // The engine gets 0 whether the callback ran, found no player or threw.
  return 0;
}

}  // namespace

// ---- Lifecycle and player state ----

int PlaybackDllInitail(HMODULE databaseModule, DvrPlaybackEngine* engine) {
  // WithPlayer cannot be used here, because the player does not exist until this call has created
  // it.
  return dvr::AtBoundary(0, [&] { return Library::Instance().Initialise(databaseModule, engine); });
}

int PlaybackDllClose(void) {
  dvr::AtBoundary([] { Library::Instance().Close(); });
  // Closing reports 1 in every case, also when nothing was initialised.
  return 1;
}

int RegMsgHwnd(HWND hwnd) {
  // The first window stays: a second call, or a null handle, returns 0 and changes nothing.
  return WithPlayer(0, [&](Player& player) { return player.window().SetIfNone(hwnd) ? 1 : 0; });
}

int PlaybackSetCallback(const RewindorDisplayCallbackPair* pair) {
  return WithPlayer(0, [&](Player& player) {
    // The null tests come before TrySet because a callback can be set only once; an empty
    // registration must not use up that one chance.
    return pair && pair->callback && player.displayCallback().TrySet(*pair) ? 1 : 0;
  });
}

int PlaybackSetPlayCallback(const RewindorPlayCallbackPair* pair) {
  return WithPlayer(0, [&](Player& player) {
    return pair && pair->callback && player.playCallback().TrySet(*pair) ? 1 : 0;
  });
}

// Puts a new play list slot at the lowest free play index and returns its record, or null when no
// index is free, in which case outIndex is left unwritten.
RewindorPlaySlot* PlaybackInitial(int count, int* outIndex, uint8_t kind, int32_t logId, int32_t selector) {
  return WithPlayer<RewindorPlaySlot*>(nullptr, [&](Player& player) -> RewindorPlaySlot* {
    const int index = player.slots().LowestFreePlayIndex();
    if (index == 0) return nullptr;
    // The slot is built before the table or the frame info is touched, so an exception here leaves
    // both as they were.
    auto slot = rewindor::PlaySlot::ForPlayList(count, kind, logId, selector);
    // Frame updates are reported when they differ from this record. Values left by an earlier slot
    // at the same index could hide a change: if the old position was 12 seconds, a new file's
    // frame at 12 would not count as a new position.
    player.FrameInfo(index) = RewindorFrameInfo{};
    // Ownership moves into the table here. The host receives a pointer into the stored slot, so it
    // must not free it or use it after the slot is released.
    RewindorPlaySlot& record = player.slots().Put(index, std::move(slot)).record();
    if (outIndex) *outIndex = index;
    return &record;
  });
}

int PlaybackGetCount(void) {
  return WithPlayer(0, [](Player& player) { return player.slots().PlaySlotCount(); });
}

RewindorPlaySlot* PlaybackGetFileName(int index) {
  return WithPlayer<RewindorPlaySlot*>(nullptr, [&](Player& player) -> RewindorPlaySlot* {
    rewindor::PlaySlot* slot = player.slots().GetPlay(index);
    // This is the live record and not a copy, so the pointer lasts only as long as the slot.
    return slot ? &slot->record() : nullptr;
  });
}

// ---- Play control ----

int PlaybackStart(int index, HWND hwnd, const int32_t* audioSelect, int32_t volume, int32_t* listPosition,
                  int autoAdvance) {
  return WithPlayer(0, [&](Player& player) {
    return rewindor::StartPlayList(player, index, hwnd, audioSelect, volume, listPosition, autoAdvance);
  });
}

int PlaybackPlay(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::Play(player, index); });
}

int PlaybackPause(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::Pause(player, index); });
}

int PlaybackRewind(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::Rewind(player, index); });
}

int PlaybackFast(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::Fast(player, index); });
}

int PlaybackStop(int index, int release) {
  return WithPlayer(0, [&](Player& player) { return rewindor::Stop(player, index, release); });
}

int PlaybackSetPos(int index, int32_t position) {
  return WithPlayer(0, [&](Player& player) { return rewindor::SetPosition(player, index, position); });
}

int PlayImageFlip(int index, int mode) {
  return WithPlayer(0, [&](Player& player) { return rewindor::FlipImage(player, index, mode); });
}

int PlaybackSnapshot(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::RequestSnapshot(player, index); });
}

int PlaybackGetStatus(int index, uint8_t* state, uint8_t* previous, uint8_t* speed) {
  return WithPlayer(0, [&](Player& player) { return rewindor::GetStatus(player, index, state, previous, speed); });
}

int PlaybackSetStatus(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::RestorePreviousState(player, index); });
}

// ---- Play lists and engine events ----

int PlaybackPlayNext(int index, int restart, int* atLast) {
  // Cleared before the player is looked up, so the host reads a defined 0 even when the library is
  // not initialised or the call throws.
  if (atLast) *atLast = 0;
  return WithPlayer(0, [&](Player& player) { return rewindor::PlayNextFile(player, index, restart != 0, atLast); });
}

int PlaybackPlayLast(int index, int* atFirst) {
  if (atFirst) *atFirst = 0;
  return WithPlayer(0, [&](Player& player) { return rewindor::PlayPreviousFile(player, index, atFirst); });
}

int PlaybackChangeFile(int index, const char* path, int* failed) {
  // Cleared up front as in PlaybackPlayNext, so a result of 0 with failed still 0 can also mean
  // that no player was there.
  if (failed) *failed = 0;
  return WithPlayer(0, [&](Player& player) { return rewindor::ChangeFile(player, index, path, failed); });
}

int PlaybackIsFileInList(const char* path) {
  return WithPlayer(0, [&](Player& player) { return rewindor::IsFileInAnyList(player, path); });
}

int PlaybackHandleError(uint8_t index, uint16_t type) {
  // The narrow parameter types fit the halves of the lParam posted with REWINDOR_SLOT_EVENT: index
  // 3 with type 5 arrives as 0x00030005, high half index, low half type. The download's index is
  // accepted here too.
  return WithPlayer(0, [&](Player& player) { return rewindor::HandleSlotEvent(player, index, type); });
}

int QIVPB_GetCallError(long index, long type, long text, long) {
  return InCallback([&](Player& player) {
    // The text pointer travels as a long and is cast back, which relies on long being as wide as a
    // pointer.
    rewindor::OnEngineStatus(player, index, type, reinterpret_cast<const char*>(text));
  });
}

// ---- Downloads ----

int PlaybackDLStart(HWND hwnd, const RewindorDownloadRequest* request, int routeAudio, int32_t volume) {
  return WithPlayer(0, [&](Player& player) { return rewindor::StartDownload(player, hwnd, request, routeAudio, volume); });
}

int PlaybackGetDownloadInfo(DvrDownloadStatus* out) {
  return WithPlayer(0, [&](Player& player) { return rewindor::GetDownloadInfo(player, out); });
}

int PlaybackIsFileInDL(const char* path) {
  return WithPlayer(0, [&](Player& player) { return rewindor::IsFileInDownload(player, path); });
}

// ---- Frames, display and audio ----

int QIVPB_GetRawImage(unsigned char index, long frame, long) {
  return InCallback([&](Player& player) {
    // A zero frame is dropped before the cast value is dereferenced. The frame is passed on by
    // reference, without a copy, and is used within this call.
    if (frame) rewindor::OnEngineFrame(player, index, *reinterpret_cast<const RewindorEngineFrame*>(frame));
  });
}

// Audio is switched per slot in the engine; the library renders none.
int QIVPB_GetRawAudio(unsigned char, long, long) { return 0; }

void PlaybackSwitchdisplay(uint8_t add, uint8_t remove, uint8_t index, int withAudio) {
  // Any nonzero withAudio counts as true.
  WithPlayer([&](Player& player) { rewindor::SwitchDisplay(player, add, remove, index, withAudio != 0); });
}

void PlaybackSwitchAudio(uint8_t index, int on, int setDefault) {
  WithPlayer([&](Player& player) { rewindor::SwitchAudio(player, index, on != 0, setDefault != 0); });
}

int PlaybackbHasAudio(int index) {
  return WithPlayer(0, [&](Player& player) { return rewindor::HasAudio(player, index); });
}

int SetAudioVolume(int32_t volume) {
  // Volume belongs to the process state and not to the player, so WithPlayer is not used. The
  // audio settings are created at the start of initialisation, before the engine can refuse
  // registration, and are dropped on closing; without them the answer is 0.
  return dvr::AtBoundary(0, [&] {
    rewindor::ProcessState& process = Library::Instance().process();
    if (!process.audioSettings) return 0;
    process.SetVolume(volume);
    return 1;
  });
}

int SetVolumeCtrl(int on) {
  return dvr::AtBoundary(0, [&] {
    rewindor::ProcessState& process = Library::Instance().process();
    if (!process.audioSettings) return 0;
    // This goes straight to the audio output, whereas SetAudioVolume goes through the process
    // state.
    process.audioSettings->SetVolumeControl(on != 0);
    return 1;
  });
}
