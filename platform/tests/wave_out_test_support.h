// What the wave-out tests share: a PCM format, buffers with their headers, a
// callback that records every message with the thread it arrived on, and a
// fixture that owns the device.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "dvr/platform.h"

namespace dvrplatform::testing {

inline WAVEFORMATEX PcmFormat(DWORD rate, WORD channels, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

// A data block and the header that describes it.
struct Buffer {
  explicit Buffer(size_t bytes, char fill = 0) : data(bytes, fill) {
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(bytes);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::vector<char> data;
  WAVEHDR header{};
};

struct Event {
  UINT message;
  WAVEHDR* header;
  std::thread::id thread;
};

// Passed as the callback's instance value.
class CallbackLog {
 public:
  static void Record(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR) {
    auto* log = reinterpret_cast<CallbackLog*>(instance);
    {
      std::scoped_lock lock(log->mutex_);
      log->events_.push_back(
          Event{message, reinterpret_cast<WAVEHDR*>(param1), std::this_thread::get_id()});
    }
    log->changed_.notify_all();
  }

  DWORD_PTR Callback() const { return reinterpret_cast<DWORD_PTR>(&Record); }
  DWORD_PTR Instance() { return reinterpret_cast<DWORD_PTR>(this); }

  std::vector<Event> Events() {
    std::scoped_lock lock(mutex_);
    return events_;
  }

  void Clear() {
    std::scoped_lock lock(mutex_);
    events_.clear();
  }

  // The headers of every WOM_DONE so far, in order.
  std::vector<WAVEHDR*> Done() {
    std::vector<WAVEHDR*> done;
    for (const auto& event : Events()) {
      if (event.message == WOM_DONE) done.push_back(event.header);
    }
    return done;
  }

  // Waits until at least count WOM_DONE messages arrived; false on time-out.
  bool WaitForDone(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      size_t done = 0;
      for (const auto& event : events_) done += event.message == WOM_DONE ? 1 : 0;
      return done >= count;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// Opens a device with a CallbackLog and closes it after the test, whatever
// the test left queued.
class WaveOutTest : public ::testing::Test {
 protected:
  static constexpr UINT kHeaderSize = sizeof(WAVEHDR);

  void TearDown() override {
    if (device_) {
      waveOutReset(device_);
      waveOutClose(device_);
    }
  }

  MMRESULT Open(const WAVEFORMATEX& format) {
    return waveOutOpen(&device_, WAVE_MAPPER, &format, log_.Callback(), log_.Instance(),
                       CALLBACK_FUNCTION);
  }

  MMRESULT Queue(Buffer& buffer) {
    MMRESULT prepared = waveOutPrepareHeader(device_, &buffer.header, kHeaderSize);
    return prepared == MMSYSERR_NOERROR ? waveOutWrite(device_, &buffer.header, kHeaderSize)
                                        : prepared;
  }

  MMRESULT Close() {
    MMRESULT result = waveOutClose(device_);
    if (result == MMSYSERR_NOERROR) device_ = nullptr;
    return result;
  }

  CallbackLog log_;
  HWAVEOUT device_ = nullptr;
};

}  // namespace dvrplatform::testing
