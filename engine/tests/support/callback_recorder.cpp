// Recording the engine's callbacks.
#include "engine/tests/support/callback_recorder.h"

#include <atomic>
#include <cstring>

#include <zlib.h>

namespace dvrengine::testing {

namespace {
// Turns the engine's callbacks into lists that a test can read from its own thread. Each static
// function finds the recorder through this pointer, marks the session as inside a callback, copies
// what it needs out of the engine's record, appends it under the mutex, and then unmarks the
// session and wakes the waiters. Readers get copies made under the same mutex. The newest recorder
// receives the calls, and with none set the functions return 0.
std::atomic<CallbackRecorder*> current{nullptr};
}

CallbackRecorder::CallbackRecorder() {
  table_.getBits = &GetBits;
  table_.getRawAudio = &GetRawAudio;
  table_.getRawImage = &GetRawImage;
  table_.getCallError = &GetCallError;
  // Stored last, so that a callback which finds the pointer meets a finished recorder.
  current.store(this);
}

// Later callbacks find null and do nothing. One that has already loaded the pointer is not waited
// for, so sessions must have ended before the recorder goes.
CallbackRecorder::~CallbackRecorder() { current.store(nullptr); }

void CallbackRecorder::Enter(int session) {
  std::lock_guard lock(mutex_);
  // A counter and not a flag, since callbacks of one session may overlap. Leave must use the same
  // range of 0 to 16 to keep it balanced.
  if (session >= 0 && session <= 16) ++inCallback_[session];
}

void CallbackRecorder::Leave(int session) {
  {
    std::lock_guard lock(mutex_);
    if (session >= 0 && session <= 16) --inCallback_[session];
  }
  changed_.notify_all();
}

int CallbackRecorder::InCallback(int session) const {
  std::lock_guard lock(mutex_);
  return session >= 0 && session <= 16 ? inCallback_[session] : 0;
}

int CallbackRecorder::GetBits(unsigned char session, long record, long) {
  CallbackRecorder* self = current.load();
  if (self == nullptr) return 0;
  self->Enter(session);
  // The callback passes the address of the record as a long.
  const auto& bits = *reinterpret_cast<const DvrLiveBits*>(record);
  BitsCall call;
  call.session = session;
  call.dataKind = bits.dataKind;
  call.stateA = bits.recordingStateA;
  call.stateB = bits.recordingStateB;
  // The length is bounded by the array, so a text that fills it without a terminator is still read
  // within its limits.
  call.infoText.assign(bits.infoText, strnlen(bits.infoText, sizeof bits.infoText));
  if (bits.recordingData != nullptr) {
    std::memcpy(&call.header, bits.recordingData, sizeof call.header);
    const auto* payload = static_cast<const Bytef*>(bits.recordingData) + sizeof call.header;
    // The checksum covers the payload only, which starts right after the header. Without recording
    // data crcMatches stays false.
    call.crcMatches = crc32(0L, payload, call.header.payloadLength) == call.header.payloadCrc32;
  }
  {
    // The lock has its own block because Leave takes the same mutex, which is not recursive.
    std::lock_guard lock(self->mutex_);
    self->bits_.push_back(call);
  }
  self->Leave(session);
  return 0;
}

int CallbackRecorder::GetRawAudio(unsigned char session, long record, long) {
  CallbackRecorder* self = current.load();
  if (self == nullptr) return 0;
  self->Enter(session);
  const auto& packet = *reinterpret_cast<const DvrLiveAudioPacket*>(record);
  {
    std::lock_guard lock(self->mutex_);
    self->sounds_.push_back({session, packet.length, packet.format});
  }
  self->Leave(session);
  return 1;
}

int CallbackRecorder::GetRawImage(unsigned char session, long record, long) {
  CallbackRecorder* self = current.load();
  if (self == nullptr) return 0;
  self->Enter(session);
  const auto& image = *reinterpret_cast<const DvrLiveImage*>(record);
  PictureCall call;
  call.session = session;
  call.width = image.width;
  call.height = image.height;
  call.time = image.timeStamp;
  call.timeValid = image.timeStampValid;
  call.viewValue = image.viewValue;
  call.dvrStatus = image.dvrStatus;
  // Only blue, green and red of the first pixel are kept; without pixels they stay 0.
  if (image.pixels != nullptr) std::memcpy(call.firstPixel, image.pixels, 3);
  std::function<void(int)> hook;
  {
    std::lock_guard lock(self->mutex_);
    self->pictures_.push_back(call);
    // Copied under the lock but run after it is released, so a slow hook does not block readers
    // and may itself query the recorder.
    hook = self->onPicture_;
  }
  // Runs before Leave, so InCallback counts the session for as long as the hook takes.
  if (hook) hook(session);
  self->Leave(session);
  return 0;
}

int CallbackRecorder::GetCallError(long session, long code, long text, long) {
  CallbackRecorder* self = current.load();
  if (self == nullptr) return 0;
  self->Enter(static_cast<int>(session));
  // The text is copied into a string, and an address of 0 becomes an empty one.
  ErrorCall call{static_cast<int>(session), code, text != 0 ? reinterpret_cast<const char*>(text) : ""};
  {
    std::lock_guard lock(self->mutex_);
    self->errors_.push_back(call);
  }
  self->Leave(static_cast<int>(session));
  return 0;
}

std::vector<PictureCall> CallbackRecorder::Pictures() const {
  std::lock_guard lock(mutex_);
  return pictures_;
}
std::vector<BitsCall> CallbackRecorder::Bits() const {
  std::lock_guard lock(mutex_);
  return bits_;
}
std::vector<SoundCall> CallbackRecorder::Sounds() const {
  std::lock_guard lock(mutex_);
  return sounds_;
}
std::vector<ErrorCall> CallbackRecorder::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

size_t CallbackRecorder::PictureCount(int session) const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const PictureCall& call : pictures_) count += call.session == session ? 1 : 0;
  return count;
}

bool CallbackRecorder::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  // Short slices: pred may read state that changes without a callback.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition runs without the lock, as it usually calls readers that take it. A wake-up
  // missed in between costs at most one 20 ms slice. Even a limit of 0 tests the condition once.
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

void CallbackRecorder::OnPicture(std::function<void(int)> hook) {
  std::lock_guard lock(mutex_);
  // An empty function turns the hook off, though a callback that has already copied the old one
  // still runs it.
  onPicture_ = std::move(hook);
}

}  // namespace dvrengine::testing
