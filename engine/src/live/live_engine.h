// The live engine: the object behind the live operation table. It keeps the
// sessions by number, the options and the registered callbacks, and carries
// out each operation on the caller's thread.
//
// Locks: each session slot has its own mutex, held only to read or swap the
// slot's pointer; no lock is held while a session is stopped, while a
// request runs or while anything calls back.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "dvr/engine.h"
#include "engine/src/live/callback_table.h"
#include "engine/src/live/engine_options.h"
#include "engine/src/live/live_session.h"
#include "engine/src/live/request_line.h"

namespace dvrengine {

class LiveEngine {
 public:
  static constexpr int kSessions = 16;

  LiveEngine();
  ~LiveEngine();  // disconnects every session and joins every thread
  LiveEngine(const LiveEngine&) = delete;
  LiveEngine& operator=(const LiveEngine&) = delete;

  DvrLiveEngine* com() { return &handle_.com; }
  // The engine behind an operation table pointer this library made; null otherwise.
  static LiveEngine* From(DvrLiveEngine* com);

  EngineOptions& options() { return options_; }

  // The operations, with the table's arguments.
  int RegisterCallbacks(const DvrLiveCallbacks* callbacks);
  int Connect(int* session, void* connectBlock, int size);
  int StartStream(int session);
  int Disconnect(int session);
  int SwitchDisplay(int session, int displayMode);
  int Control(int session, int code, int value);
  int BroadcastSearch(void* hostValue1, void* hostValue2);
  int CameraCommand(int session, const void* commandBlock);
  int DeviceProperty(int session, int key, void* record);
  int CgiRequest(int session, const char* credentials, const char* url, char* buffer, int* length);
  bool Stats(int session, DvrEngineSessionStats* stats);

 private:
  struct Handle {
    DvrLiveEngine com;  // first: the table pointer the libraries see
    LiveEngine* owner;
  };
  struct Slot {
    std::mutex mutex;
    std::shared_ptr<LiveSession> session;  // guarded by mutex
  };

  std::shared_ptr<LiveSession> Find(int number);
  // Empties the slot; the caller stops what it held.
  std::shared_ptr<LiveSession> Take(int number);
  void Retire(std::shared_ptr<LiveSession> session);
  int FreeNumber();
  int SelectionMask(int mask);

  Handle handle_;
  EngineOptions options_;
  CallbackTable callbacks_;
  std::array<Slot, kSessions> slots_;
  RequestLine sessionless_;  // requests for a number without a session
  std::mutex retiredMutex_;
  // Sessions disconnected from their own callbacks: alive until destroy joins them.
  std::vector<std::shared_ptr<LiveSession>> retired_;  // guarded by retiredMutex_
};

}  // namespace dvrengine
