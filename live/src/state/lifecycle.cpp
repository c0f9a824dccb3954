// LiveDllInitial, LiveDllClose and LiveSetCloseAll.
//
// Lock order: the lifecycle lock first; with it held, a logout may wait for a
// session lock that the reconnect worker holds (the worker never takes the
// lifecycle lock).
#include "live/src/state/lifecycle.h"

#include "dvr/platform.h"
#include "live/src/state/clock.h"
#include "live/src/state/library_state.h"

namespace onwatch {

namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

void StartWorker(LibraryState& state, const ReconnectHooks& hooks) REQUIRES(state.lifecycleLock) {
  if (state.workerRunning.load() && !state.closing.load()) return;
  // A worker told to end by LiveSetCloseAll(nonzero) has been stopped; its
  // exit is at most one engine call away.
  if (state.worker.joinable()) state.worker.join();
  state.signals.Restart();
  state.closing.store(false);
  state.scanPosition = 0;
  try {
    state.workerRunning.store(true);
    state.worker = std::thread([&state, hooks] {
      RunReconnectWorker(state, hooks);
      state.workerRunning.store(false);
    });
  } catch (const std::system_error&) {
    // Without a worker, losses are still logged and posted but not queued.
    state.workerRunning.store(false);
  }
}

void StartAudio(LibraryState& state) {
  if (state.Audio()) return;
  std::shared_ptr<dvr::AudioOutput> audio = dvr::AudioOutput::Create();
  if (audio && audio->AllocateBuffers()) state.SetAudio(std::move(audio));
}

}  // namespace

int Initialise(LibraryState& state, HMODULE database, HMODULE recorder, DvrLiveEngine* engine,
               const LifecycleHooks& hooks) {
  dvr::MutexLock lock(state.lifecycleLock);
  if (engine != nullptr) state.engine.store(engine);
  if (Engine current = state.CurrentEngine()) {
    state.callbacks = hooks.callbacks;
    current.RegisterCallbacks(state.callbacks);
  }
  if (database != nullptr) state.addRecord.store(Resolve<AddRecordFn>(database, "DBAddRecord"));
  if (recorder != nullptr) {
    state.recorderModule.store(recorder);
    state.getBitsImageHandle.store(Resolve<DvrGetBitsImageHandleFn>(recorder, "Get_BitsImage_Handle"));
    state.isRecording.store(Resolve<DvrIsRecordingFn>(recorder, "IsRecording"));
  }
  StartWorker(state, hooks.reconnect);
  state.sessions.ClearAllPending();
  StartAudio(state);
  state.initialised.store(true);
  return 1;
}

void Close(LibraryState& state, const LifecycleHooks& hooks) {
  dvr::MutexLock lock(state.lifecycleLock);
  if (!state.initialised.load()) return;

  state.closing.store(true);
  state.signals.Stop();
  for (const auto& session : state.sessions.All()) {
    if (session->loggedIn() || session->lost()) hooks.logout(state, session->number());
  }
  // Every wait of the worker ends at the stop; at most the engine call it is
  // in (bounded by the engine's own time-outs) delays this join.
  if (state.worker.joinable()) state.worker.join();
  for (const auto& session : state.sessions.All()) hooks.release(state, *session);

  if (auto audio = state.Audio()) {
    audio->Close();
    state.SetAudio(nullptr);
  }
  state.sessions.ClearAllPending();
  state.engine.store(nullptr);
  state.addRecord.store(nullptr);
  state.recorderModule.store(nullptr);
  state.getBitsImageHandle.store(nullptr);
  state.isRecording.store(nullptr);
  state.window.store(nullptr);
  state.messageChannel.store(0);
  state.audioSession.store(0);
  state.testMode.store(0);
  state.audioPreference.store(0);
  state.suspended.store(false);
  state.initialised.store(false);
}

void SetCloseAll(LibraryState& state, int finish) {
  dvr::MutexLock lock(state.lifecycleLock);
  state.suspended.store(true);
  if (finish != 0) {
    state.closing.store(true);
    state.signals.Stop();
  } else if (state.workerRunning.load()) {
    state.signals.SetReconnect();
    state.signals.Interrupt();
    state.signals.WaitParked(CurrentClock(), kParkTimeout);
    state.signals.ResetParked();
  }
  state.sessions.ClearAllPending();
}

}  // namespace onwatch
