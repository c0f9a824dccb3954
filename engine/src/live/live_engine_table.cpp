// The live operation table: each slot finds its engine, lets no exception
// out, and turns one into the failure answer 0.
#include "engine/src/live/live_engine_table.h"

#include <utility>

#include "engine/src/live/live_engine.h"
#include "engine/src/live/picture_operations.h"
#include "engine/src/util/guarded_call.h"

namespace dvrengine {

namespace {

// Connects the C-style operation table to the LiveEngine methods. A host calls through the table
// with the engine pointer as first argument; the matching function here drops the arguments the
// engine does not use and passes the rest on in a lambda, which Guarded runs on the engine behind
// that pointer. The two picture operations need no engine state, so they check the pointer
// themselves and call free functions. MakeTable gathers the functions into the one table the
// engines share.
template <typename F>
int Guarded(DvrLiveEngine* self, F&& operation) {
  return GuardedOn<LiveEngine>(self, std::forward<F>(operation));
}

int RegisterCallbacks(DvrLiveEngine* self, const DvrLiveCallbacks* callbacks) {
  return Guarded(self, [&](LiveEngine& e) { return e.RegisterCallbacks(callbacks); });
}
int Connect(DvrLiveEngine* self, int* session, void* block, int size, int) {
  return Guarded(self, [&](LiveEngine& e) { return e.Connect(session, block, size); });
}
int StartStream(DvrLiveEngine* self, int session) {
  return Guarded(self, [&](LiveEngine& e) { return e.StartStream(session); });
}
int Disconnect(DvrLiveEngine* self, int session) {
  return Guarded(self, [&](LiveEngine& e) { return e.Disconnect(session); });
}
int SwitchDisplay(DvrLiveEngine* self, int session, int mode) {
  return Guarded(self, [&](LiveEngine& e) { return e.SwitchDisplay(session, mode); });
}
int Control(DvrLiveEngine* self, int session, int code, int value, int, int) {
  return Guarded(self, [&](LiveEngine& e) { return e.Control(session, code, value); });
}
int BroadcastSearch(DvrLiveEngine* self, int, void* first, void* second, int) {
  return Guarded(self, [&](LiveEngine& e) { return e.BroadcastSearch(first, second); });
}
int Scale(DvrLiveEngine* self, int sourceFormat, int targetFormat, const void* source, int sourceWidth,
          int sourceHeight, void* target, int targetWidth, int targetHeight, int, int) {
  // The engine is not used for scaling, but a null or foreign pointer must get 0 here as in the
  // other slots.
  if (LiveEngine::From(self) == nullptr) return 0;
  return GuardedCall([&] {
    return ScaleImage(sourceFormat, targetFormat, source, sourceWidth, sourceHeight, target, targetWidth,
                      targetHeight);
  });
}
int CameraCommand(DvrLiveEngine* self, int session, const void* block) {
  return Guarded(self, [&](LiveEngine& e) { return e.CameraCommand(session, block); });
}
int DeviceProperty(DvrLiveEngine* self, int session, int key, int, void* record) {
  return Guarded(self, [&](LiveEngine& e) { return e.DeviceProperty(session, key, record); });
}
int CgiRequest(DvrLiveEngine* self, int session, const char* credentials, const char* url, char* buffer,
               int* length) {
  return Guarded(self, [&](LiveEngine& e) { return e.CgiRequest(session, credentials, url, buffer, length); });
}
int Convert(DvrLiveEngine* self, int, const void* source, void* target, int width, int height) {
  // Same check as in Scale, made outside GuardedCall because that takes no engine.
  if (LiveEngine::From(self) == nullptr) return 0;
  return GuardedCall([&] { return ConvertFrame(source, target, width, height); });
}

DvrLiveEngineVtbl MakeTable() {
  // The braces zero the whole table, so a slot not assigned below is null and not a stray address.
  DvrLiveEngineVtbl table{};
  table.registerCallbacks = &RegisterCallbacks;
  table.connect = &Connect;
  table.startStream = &StartStream;
  table.disconnect = &Disconnect;
  table.switchDisplay = &SwitchDisplay;
  table.control = &Control;
  table.broadcastSearch = &BroadcastSearch;
  table.scaleImage = &Scale;
  table.cameraCommand = &CameraCommand;
  table.deviceProperty = &DeviceProperty;
  table.cgiRequest = &CgiRequest;
  table.convertFrame = &Convert;
  return table;
}

}  // namespace

// Its address also identifies this library's engines: LiveEngine::From compares against it, so a
// copy with equal entries would not be accepted.
const DvrLiveEngineVtbl kLiveEngineTable = MakeTable();

}  // namespace dvrengine
