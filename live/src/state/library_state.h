// The process-wide state of the live library: the session table, the engine,
// the resolved exports of the database and recorder modules, the host window,
// the flags of the reconnect worker and the audio output.
//
// Protection: fields are atomics unless noted. lifecycleMutex serialises
// LiveDllInitial, LiveDllClose and LiveSetCloseAll (and guards worker and
// callbacks); the session table has its own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "common/audio_output.h"
#include "dvr/onwatch.h"
#include "dvr/recorder_module.h"
#include "live/src/state/engine.h"
#include "live/src/state/session_table.h"
#include "live/src/state/worker_signals.h"

namespace onwatch {

// DBAddRecord of the log database: kind (1 login, 2 logout), device address text.
using AddRecordFn = void (*)(int kind, const void* entry);
inline constexpr int kRecordLogin = 1;
inline constexpr int kRecordLogout = 2;

class LibraryState {
 public:
  static LibraryState& Get();

  SessionTable sessions;
  WorkerSignals signals;

  std::atomic<DvrLiveEngine*> engine{nullptr};
  std::atomic<AddRecordFn> addRecord{nullptr};
  std::atomic<HMODULE> recorderModule{nullptr};
  std::atomic<DvrGetBitsImageHandleFn> getBitsImageHandle{nullptr};
  std::atomic<DvrIsRecordingFn> isRecording{nullptr};

  std::atomic<bool> initialised{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> suspended{false};
  std::atomic<bool> workerRunning{false};

  std::atomic<HWND> window{nullptr};
  std::atomic<uint8_t> messageChannel{0};
  std::atomic<int> audioSession{0};  // 0: none
  std::atomic<int> testMode{0};
  std::atomic<int> audioPreference{0};
  std::atomic<uint64_t> imageInfoTimer{0};  // clock ticks of the last frame info message
  std::atomic<uint64_t> bitsInfoTimer{0};

  // Worker thread only.
  int scanPosition = 0;

  std::shared_ptr<dvr::AudioOutput> Audio() const { return std::atomic_load(&audio_); }
  void SetAudio(std::shared_ptr<dvr::AudioOutput> audio) { std::atomic_store(&audio_, std::move(audio)); }

  Engine CurrentEngine() const { return Engine(engine.load()); }

  // Lifecycle only (lifecycleMutex).
  std::mutex lifecycleMutex;
  std::thread worker;
  DvrLiveCallbacks callbacks{};

  ~LibraryState();

 private:
  LibraryState() = default;
  std::shared_ptr<dvr::AudioOutput> audio_;
};

// Engine ticks as stored in a record's 64-bit stamp.
uint64_t StampNow();
// Seconds since stamp on the library clock.
int64_t StampAgeSeconds(uint64_t stamp);

}  // namespace onwatch
