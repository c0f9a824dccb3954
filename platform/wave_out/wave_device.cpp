// The queue of one open wave-out device.
//
// Locks: mutex_ guards the queue and is never held while a callback or a
// player notification runs, nor while another lock is taken.
#include "platform/wave_out/wave_device.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/wave_out/sample_volume.h"

namespace dvrplatform {
namespace {

// Buffers a caller typically keeps queued at once (the audio output object
// keeps up to ten); more still work, the queue then grows.
constexpr std::size_t kReservedQueueDepth = 32;

}  // namespace

WaveOutDevice::WaveOutDevice(HWAVEOUT handle, const WAVEFORMATEX& format, WaveCallback callback,
                             std::unique_ptr<WavePlayer> player)
    : handle_(handle), format_(format), callback_(callback), player_(std::move(player)) {
  queue_.reserve(kReservedQueueDepth);
}

WaveOutDevice::~WaveOutDevice() = default;

// Needs a shared_ptr that already owns the device, since shared_from_this throws otherwise; this
// is why the constructor cannot do it. The player is started before WOM_OPEN goes out, so a
// callback that writes at once finds a started player.
void WaveOutDevice::Start() {
  player_->Start(shared_from_this());
  Raise(WOM_OPEN, 0);
}

bool WaveOutDevice::IsQueuedLocked(const WAVEHDR& header) const {
  // Headers are told apart by address, not by content.
  return std::any_of(queue_.begin(), queue_.end(),
                     [&](const Queued& entry) { return entry.header == &header; });
}

MMRESULT WaveOutDevice::Prepare(WAVEHDR& header) {
  if (!header.lpData && header.dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  dvr::MutexLock lock(mutex_);
  if (closed_) return MMSYSERR_INVALHANDLE;
  header.dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Unprepare(WAVEHDR& header) {
  dvr::MutexLock lock(mutex_);
  if (closed_) return MMSYSERR_INVALHANDLE;
  // The queue keeps a plain pointer to the header, so a header still in it must stay prepared
  // until it is completed.
  if (IsQueuedLocked(header)) return WAVERR_STILLPLAYING;
  header.dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Write(WAVEHDR& header) {
  {
    dvr::MutexLock lock(mutex_);
    if (closed_) return MMSYSERR_INVALHANDLE;
    if ((header.dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if (!header.lpData && header.dwBufferLength != 0) return MMSYSERR_INVALPARAM;
    if (IsQueuedLocked(header)) return WAVERR_STILLPLAYING;
    // Only the pointer is stored: the header and its samples must stay valid until WOM_DONE.
    queue_.push_back(Queued{&header, nextSequence_++, false});
    header.dwFlags = (header.dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  }
  changed_.SignalAll();
  player_->Written(header);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Reset() {
  uint64_t lastQueued = 0;
  {
    dvr::MutexLock lock(mutex_);
    if (closed_) return MMSYSERR_INVALHANDLE;
    ++resets_;
    // The last number given out. After three writes nextSequence_ is 4 and this is 3, so a write
    // racing with the reset gets 4 and is spared. With nothing ever written it is 0, which matches
    // no entry.
    lastQueued = nextSequence_ - 1;
  }
  changed_.SignalAll();
  player_->WasReset();
  // Everything queued at the reset completes here (a buffer the player
  // finishes meanwhile is completed there instead); buffers written by other
  // threads after the reset stay queued.
  CompleteThrough(lastQueued);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Close() {
  {
    dvr::MutexLock lock(mutex_);
    if (closed_) return MMSYSERR_INVALHANDLE;
    if (!queue_.empty()) return WAVERR_STILLPLAYING;
    // Set under the same lock as the empty check, so no write can slip in between. A second Close
    // fails above, so the player is stopped and WOM_CLOSE raised just once.
    closed_ = true;
  }
  changed_.SignalAll();
  player_->Stop();
  Raise(WOM_CLOSE, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::SetVolume(DWORD volume) {
  {
    dvr::MutexLock lock(mutex_);
    if (closed_) return MMSYSERR_INVALHANDLE;
    // Applies to buffers taken from now on; samples TakeNext has already copied keep the old
    // volume, which is why the player is told as well.
    volume_.store(volume);
  }
  player_->VolumeSet(volume);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::GetVolume(DWORD& volume) const {
  dvr::MutexLock lock(mutex_);
  if (closed_) return MMSYSERR_INVALHANDLE;
  volume = volume_.load();
  return MMSYSERR_NOERROR;
}

std::optional<WaveOutDevice::Taken> WaveOutDevice::TakeNext(std::vector<std::byte>& samples,
                                                             std::stop_token stop,
                                                             std::optional<std::chrono::milliseconds> timeout) {
  dvr::MutexLock lock(mutex_);
  // Entries handed out stay in the queue until completed, so the next one to play is not
  // necessarily the front.
  auto next = [this]() REQUIRES(mutex_) {
    return std::find_if(queue_.begin(), queue_.end(),
                        [](const Queued& entry) { return !entry.handedOut; });
  };
  auto ready = [&]() REQUIRES(mutex_) { return next() != queue_.end(); };
  std::optional<dvr::StoppableCondVar::Deadline> deadline;
  // A fixed point in time, so being woken for nothing does not lengthen the wait.
  if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
  const bool found = changed_.Wait(mutex_, std::move(stop), deadline, ready);
  if (!found) return std::nullopt;
  auto entry = next();
  entry->handedOut = true;
  const WAVEHDR& header = *entry->header;
  std::size_t bytes = header.dwBufferLength;
  // After a buffer of 4096 bytes, one of 1024 leaves the vector at 4096, so the reader must go by
  // Taken::bytes and not by the vector's size.
  if (samples.size() < bytes) samples.resize(bytes);
  // Copied now, under the lock: once a reset has completed the buffer its
  // owner may reuse or free it at any moment.
  CopyWithVolume(std::span(reinterpret_cast<const std::byte*>(header.lpData), bytes),
                 std::span(samples.data(), bytes), format_.nChannels, format_.wBitsPerSample,
                 volume_.load());
  // The reset count is read under the lock that Reset raises it under, so a later, higher Resets()
  // means this buffer was taken before a reset.
  return Taken{entry->sequence, resets_, bytes};
}

uint64_t WaveOutDevice::Resets() const {
  dvr::MutexLock lock(mutex_);
  return resets_;
}

template <class Predicate>
WAVEHDR* WaveOutDevice::PopOldestIf(Predicate take) {
  dvr::MutexLock lock(mutex_);
  // Looking at the front is enough for a sequence limit, because numbers rise along the queue.
  if (queue_.empty() || !take(queue_.front())) return nullptr;
  WAVEHDR* header = queue_.front().header;
  queue_.erase(queue_.begin());
  // The flags change before WOM_DONE is raised, so the callback may already unprepare the header
  // or write it again.
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  return header;
}

void WaveOutDevice::CompleteThrough(uint64_t sequence) {
  auto upTo = [sequence](const Queued& entry) { return entry.sequence <= sequence; };
  // The lock is taken afresh for each buffer and is free during the callback. A buffer written
  // from there gets a higher number than any queued so far, so it does not prolong this loop.
  while (WAVEHDR* header = PopOldestIf(upTo)) {
    Raise(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  }
}

std::size_t WaveOutDevice::CompleteOldest(std::size_t count) {
  std::size_t completed = 0;
  auto any = [](const Queued&) { return true; };
  // Unlike CompleteThrough, this can complete buffers written by the callback itself: with count 3
  // and one buffer that is rewritten on each WOM_DONE, it completes three times.
  while (completed < count) {
    WAVEHDR* header = PopOldestIf(any);
    if (!header) break;
    Raise(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    ++completed;
  }
  return completed;
}

std::size_t WaveOutDevice::QueuedCount() const {
  dvr::MutexLock lock(mutex_);
  return queue_.size();
}

void WaveOutDevice::Raise(UINT message, DWORD_PTR param1) const {
  if (callback_.proc) callback_.proc(handle_, message, callback_.instance, param1, 0);
}

}  // namespace dvrplatform
