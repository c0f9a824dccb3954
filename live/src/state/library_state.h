// The process-wide state of the live library: the session table, the engine,
// the resolved exports of the database and recorder modules, the host window,
// the flags of the reconnect worker, the audio output and the settings. The
// export shim fetches it once per call (LibraryState::Get, in exports/) and
// hands it down; nothing below the shim fetches it.
//
// Lock order of the whole library, first to last (a lock further down is
// never held while one above it is taken):
//   lifecycle lock      LiveDllInitial, LiveDllClose, LiveSetCloseAll; it
//                       waits for session locks (a logout at close)
//   session lock        one session's: a login, a reconnection visit, a logout
//   display switch lock Switchdisplay, SwitchAudio, the map image switch
//   frame lock          one session's picture
//   table lock          the session table
//   slot lock           one slot of the table
//   data lock           one session's login data and blocks
//   leaves              the worker signals, the audio lock, the DDNS setting
// Engine calls are made under the session, switch and frame locks; the display
// callback runs under the frame lock; no host callback and no window message
// is made under the table, slot or data lock.
//
// Protection: fields are atomics unless they are marked with their lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "common/audio_output.h"
#include "common/mutex.h"
#include "dvr/onwatch.h"
#include "dvr/recorder_module.h"
#include "live/src/state/ddns_setting.h"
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
  // The one instance; only the export shim calls this.
  static LibraryState& Get();

  SessionTable sessions;
  WorkerSignals signals;
  DdnsSetting ddns;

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

  // Worker thread only (set before it starts).
  int scanPosition = 0;

  std::shared_ptr<dvr::AudioOutput> Audio() const { return std::atomic_load(&audio_); }
  void SetAudio(std::shared_ptr<dvr::AudioOutput> audio) { std::atomic_store(&audio_, std::move(audio)); }

  Engine CurrentEngine() const { return Engine(engine.load()); }

  // Serialises the library's start, close and suspension.
  dvr::Mutex lifecycleLock ACQUIRED_BEFORE(switchLock, sessions.lock(), signals.lock());
  std::thread worker GUARDED_BY(lifecycleLock);
  DvrLiveCallbacks callbacks GUARDED_BY(lifecycleLock){};

  // Serialises the display and audio switches, so that a session's displayed
  // flag, display mode and the audio session change together.
  dvr::Mutex switchLock ACQUIRED_BEFORE(sessions.lock());
  // Serialises the audio output object's playing, opening and volume changes.
  dvr::Mutex audioLock;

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
