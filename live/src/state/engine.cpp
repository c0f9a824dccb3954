// Calls through the live engine's operation table.
#include "live/src/state/engine.h"

namespace onwatch {

namespace {
// Forwards each engine operation through one helper, which takes a pointer to a member of the
// operation table, checks that it can be called, and calls it with the engine itself as first
// argument. The wrappers pick the table slot and fill in the arguments their callers do not
// choose. They return the engine's answer unchanged, so a 0 may come from the engine or mean that
// there was nothing to call.
template <typename Op, typename... Args>
int Call(DvrLiveEngine* com, Op DvrLiveEngineVtbl::*slot, Args... args) {
  // The tests run left to right: the slot may be read only after the engine and its table are
  // known to be non-null.
  if (com == nullptr || com->vtbl == nullptr || com->vtbl->*slot == nullptr) return 0;
  return (com->vtbl->*slot)(com, args...);
}
}  // namespace

int Engine::RegisterCallbacks(const DvrLiveCallbacks& callbacks) const {
  return Call(com_, &DvrLiveEngineVtbl::registerCallbacks, &callbacks);
}

int Engine::Connect(int session, DvrConnectBlock& block) const {
  // The engine may write its own number for the session here; the library
  // keeps addressing the session by its slot number.
  int engineSession = session;
  return Call(com_, &DvrLiveEngineVtbl::connect, &engineSession, static_cast<void*>(&block),
              static_cast<int>(sizeof(DvrConnectBlock)), 0);
}

int Engine::StartStream(int session) const { return Call(com_, &DvrLiveEngineVtbl::startStream, session); }

int Engine::Disconnect(int session) const { return Call(com_, &DvrLiveEngineVtbl::disconnect, session); }

int Engine::SwitchDisplay(int session, int displayMode) const {
  return Call(com_, &DvrLiveEngineVtbl::switchDisplay, session, displayMode);
}

int Engine::Control(int session, int code, int value) const {
  return Call(com_, &DvrLiveEngineVtbl::control, session, code, value, 0, 0);
}

// When the operation is missing, buffer and *length stay untouched and *length still holds the
// capacity, so it counts received bytes only after an answer of 1.
int Engine::CgiRequest(int session, const char* credentials, const char* url, char* buffer, int* length) const {
  return Call(com_, &DvrLiveEngineVtbl::cgiRequest, session, credentials, url, buffer, length);
}

int Engine::CameraCommand(int session, const DvrCameraCommandBlock& block) const {
  return Call(com_, &DvrLiveEngineVtbl::cameraCommand, session, static_cast<const void*>(&block));
}

int Engine::DeviceProperty(int session, DvrDevicePropertyWrite& record) const {
  return Call(com_, &DvrLiveEngineVtbl::deviceProperty, session, DVR_DEVICE_PROPERTY_KEY, 0,
              static_cast<void*>(&record));
}

int Engine::BroadcastSearch(void* first, void* second) const {
  return Call(com_, &DvrLiveEngineVtbl::broadcastSearch, 1, first, second, 0);
}

int Engine::ScaleImage(int sourceFormat, int targetFormat, const void* source, int sourceWidth, int sourceHeight,
                       void* target, int targetWidth, int targetHeight) const {
  return Call(com_, &DvrLiveEngineVtbl::scaleImage, sourceFormat, targetFormat, source, sourceWidth, sourceHeight,
              target, targetWidth, targetHeight, 0, 0);
}

// target must hold width x height x 4 bytes, for example 704 x 576 x 4 = 1622016. A missing
// operation writes nothing there.
int Engine::ConvertFrame(const void* source, void* target, int width, int height) const {
  return Call(com_, &DvrLiveEngineVtbl::convertFrame, 0, source, target, width, height);
}

}  // namespace onwatch
