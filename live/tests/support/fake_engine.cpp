// The fake live engine: canned devices, recorded calls, callbacks on engine threads.
#include "live/tests/support/fake_engine.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace onwatch::testing {

namespace {
// Answers the library's calls through a function table whose static functions find their
// FakeEngine again through the handle. The setters store scripted results, the table functions
// record the call and then look up the result, and the readers hand out copies of the records. One
// non-recursive mutex guards this shared state, so it is released before a hook, a callback or
// Record runs. Connect marks a session as connected, Deliver counts the callbacks running in it,
// and Disconnect waits for that count to reach zero. Text put into fixed fields is cut to leave
// room for a terminator.
void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
}  // namespace

// The pointer given to the library is the first member of handle_, so Of can cast it back to the
// Handle and read owner. Both pointers refer into this object, which therefore must stay where it
// is.
FakeEngine::FakeEngine() {
  vtbl_.registerCallbacks = &RegisterCallbacks;
  vtbl_.connect = &Connect;
  vtbl_.startStream = &StartStream;
  vtbl_.disconnect = &Disconnect;
  vtbl_.switchDisplay = &SwitchDisplay;
  vtbl_.control = &Control;
  vtbl_.cgiRequest = &CgiRequest;
  vtbl_.scaleImage = &ScaleImage;
  vtbl_.convertFrame = &ConvertFrame;
  vtbl_.cameraCommand = &CameraCommand;
  vtbl_.deviceProperty = &DeviceProperty;
  vtbl_.broadcastSearch = &BroadcastSearch;
  handle_.com.vtbl = &vtbl_;
  handle_.owner = this;
}

FakeEngine::~FakeEngine() = default;

// A second answer for the same URL replaces the first.
void FakeEngine::SetAnswer(const std::string& url, std::string body, int result) {
  std::lock_guard lock(mutex_);
  answers_[url] = Answer{std::move(body), result};
}
void FakeEngine::SetUnknownUrlResult(int result) {
  std::lock_guard lock(mutex_);
  unknownUrlResult_ = result;
}
void FakeEngine::SetDevice(const std::string& address, FakeDevice device) {
  std::lock_guard lock(mutex_);
  devices_[address] = std::move(device);
}
// Appends to what is still queued. After {0, 1} the next connect returns 0, the one after it 1,
// and later ones connectResult_.
void FakeEngine::QueueConnectResults(std::vector<int> results) {
  std::lock_guard lock(mutex_);
  connectResults_.insert(connectResults_.end(), results.begin(), results.end());
}
void FakeEngine::SetConnectResult(int result) {
  std::lock_guard lock(mutex_);
  connectResult_ = result;
}
void FakeEngine::SetReconnectResult(std::optional<int> result) {
  std::lock_guard lock(mutex_);
  reconnectResult_ = result;
}
void FakeEngine::QueueStartResults(std::vector<int> results) {
  std::lock_guard lock(mutex_);
  startResults_.insert(startResults_.end(), results.begin(), results.end());
}
void FakeEngine::SetControlResult(int result) {
  std::lock_guard lock(mutex_);
  controlResult_ = result;
}
void FakeEngine::SetPictureResult(int result) {
  std::lock_guard lock(mutex_);
  pictureResult_ = result;
}
// Only the operations that pass through RecordWithResult read this table.
void FakeEngine::SetResult(EngineCall::Op op, int result) {
  std::lock_guard lock(mutex_);
  results_[op] = result;
}
void FakeEngine::OnConnect(std::function<void(int)> hook) {
  std::lock_guard lock(mutex_);
  onConnect_ = std::move(hook);
}

std::vector<EngineCall> FakeEngine::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
// Works on the copy from Calls and takes no lock itself, because Calls locks the same mutex.
std::vector<EngineCall> FakeEngine::CallsOf(EngineCall::Op op) const {
  std::vector<EngineCall> selected;
  for (const EngineCall& call : Calls()) {
    if (call.op == op) selected.push_back(call);
  }
  return selected;
}
std::vector<std::string> FakeEngine::RequestedUrls() const {
  std::vector<std::string> urls;
  for (const EngineCall& call : CallsOf(EngineCall::kCgiRequest)) urls.push_back(call.url);
  return urls;
}
// Scripted answers, queued results and connected sessions stay as they are.
void FakeEngine::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_ = {};
  pictureCalls_ = {};
}
std::vector<PictureCall> FakeEngine::PictureCalls() const {
  std::lock_guard lock(mutex_);
  return pictureCalls_;
}
bool FakeEngine::Connected(int session) const {
  std::lock_guard lock(mutex_);
  // Sessions run from 1 to 16 and index the arrays directly; the range is tested before the
  // access.
  return session >= 1 && session <= 16 && connected_[session];
}

// Takes the mutex itself, so a caller must not hold it.
void FakeEngine::Record(EngineCall call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

int FakeEngine::RegisterCallbacks(DvrLiveEngine* self, const DvrLiveCallbacks* callbacks) {
  FakeEngine& engine = Of(self);
  {
    std::lock_guard lock(engine.mutex_);
    // The table is copied, so the caller's structure need not outlive the call. The inner scope
    // ends the lock before Record takes it again.
    engine.callbacks_ = *callbacks;
  }
  engine.Record(EngineCall{EngineCall::kRegister});
  return 1;
}

int FakeEngine::Connect(DvrLiveEngine* self, int* session, void* blockAddress, int size, int) {
  FakeEngine& engine = Of(self);
  auto& block = *static_cast<DvrConnectBlock*>(blockAddress);
  EngineCall call{EngineCall::kConnect, *session};
  // Copied before the device's values are filled in below, so the record shows the block as it
  // arrived.
  call.connect = block;
  call.code = size;
  engine.Record(call);
  std::function<void(int)> hook;
  {
    std::lock_guard lock(engine.mutex_);
    // The hook is copied out and run without the lock, so it can call the engine's own functions.
    hook = engine.onConnect_;
  }
  if (hook) hook(*session);
  std::lock_guard lock(engine.mutex_);
  int result = engine.connectResult_;
  // A reconnect with a scripted result leaves the queue alone: with 0 queued and a reconnect
  // result of 1, the reconnect gets 1 and the next ordinary connect gets 0.
  if (block.reconnect != 0 && engine.reconnectResult_) {
    result = *engine.reconnectResult_;
  } else if (!engine.connectResults_.empty()) {
    result = engine.connectResults_.front();
    engine.connectResults_.pop_front();
  }
  // On any other result the block stays as sent and the session's connected flag is not touched.
  if (result != 1) return result;
  // The length is bounded by the field, since an address that fills it has no terminator. An
  // address without a device still connects, with the block unchanged.
  auto device = engine.devices_.find(std::string(block.address, strnlen(block.address, sizeof block.address)));
  if (device != engine.devices_.end()) {
    const FakeDevice& d = device->second;
    block.deviceType = d.deviceType;
    CopyText(block.recordingName, sizeof block.recordingName, d.recordingName);
    CopyText(block.deviceValueText, sizeof block.deviceValueText, d.deviceValueText);
    block.channelCount = d.channelCount;
    if (d.extraOptionEnabled >= 0) block.extraOptionEnabled = d.extraOptionEnabled;
    block.connectOption2 = d.connectOption2;
    block.videoWidth = d.videoWidth;
    block.videoHeight = d.videoHeight;
    // Runs last, so it can override the values above. The mutex is held here, so fill must not
    // call back into the engine.
    if (d.fill) d.fill(block);
  }
  if (*session >= 1 && *session <= 16) engine.connected_[*session] = true;
  return 1;
}

int FakeEngine::StartStream(DvrLiveEngine* self, int session) {
  FakeEngine& engine = Of(self);
  engine.Record(EngineCall{EngineCall::kStartStream, session});
  std::lock_guard lock(engine.mutex_);
  // An empty queue means success; whether the session is connected is not checked.
  if (engine.startResults_.empty()) return 1;
  int result = engine.startResults_.front();
  engine.startResults_.pop_front();
  return result;
}

int FakeEngine::Disconnect(DvrLiveEngine* self, int session) {
  FakeEngine& engine = Of(self);
  engine.Record(EngineCall{EngineCall::kDisconnect, session});
  if (session < 1 || session > 16) return 0;
  std::unique_lock lock(engine.mutex_);
  // Cleared before the wait, so no new callback can enter while the running ones drain. The wait
  // gives up the mutex, which Deliver needs to count down. Called from inside a callback of the
  // same session, this would wait forever, as that callback is itself counted.
  engine.connected_[session] = false;
  engine.idle_.wait(lock, [&] { return engine.inCallback_[session] == 0; });
  return 1;
}

int FakeEngine::SwitchDisplay(DvrLiveEngine* self, int session, int mode) {
  Of(self).Record(EngineCall{EngineCall::kSwitchDisplay, session, mode});
  return 1;
}

int FakeEngine::Control(DvrLiveEngine* self, int session, int code, int value, int, int) {
  FakeEngine& engine = Of(self);
  engine.Record(EngineCall{EngineCall::kControl, session, code, value});
  std::lock_guard lock(engine.mutex_);
  return engine.controlResult_;
}

int FakeEngine::CgiRequest(DvrLiveEngine* self, int session, const char* credentials, const char* url, char* buffer,
                           int* length) {
  FakeEngine& engine = Of(self);
  EngineCall call{EngineCall::kCgiRequest, session};
  call.credentials = credentials;
  call.url = url;
  engine.Record(call);
  std::lock_guard lock(engine.mutex_);
  auto answer = engine.answers_.find(url);
  if (answer == engine.answers_.end()) return engine.unknownUrlResult_;
  // On entry length is the buffer's capacity, on return the bytes copied, with no terminator
  // added. A 5-byte body with a capacity of 4 is cut to 4 bytes and keeps its scripted result; a
  // negative capacity counts as 0. An unknown URL leaves buffer and length untouched.
  size_t n = std::min(answer->second.body.size(), static_cast<size_t>(std::max(*length, 0)));
  std::memcpy(buffer, answer->second.body.data(), n);
  *length = static_cast<int>(n);
  return answer->second.result;
}

int FakeEngine::ScaleImage(DvrLiveEngine* self, int sourceFormat, int targetFormat, const void* source, int width,
                           int height, void* target, int targetWidth, int targetHeight, int, int) {
  FakeEngine& engine = Of(self);
  std::lock_guard lock(engine.mutex_);
  // Picture calls go to a list of their own and do not appear in Calls. The target is not written.
  engine.pictureCalls_.push_back(
      PictureCall{false, sourceFormat, targetFormat, source, width, height, target, targetWidth, targetHeight});
  return engine.pictureResult_;
}

int FakeEngine::ConvertFrame(DvrLiveEngine* self, int, const void* source, void* target, int width, int height) {
  FakeEngine& engine = Of(self);
  int result = 0;
  {
    std::lock_guard lock(engine.mutex_);
    engine.pictureCalls_.push_back(PictureCall{true, 0, 0, source, width, height, target, width, height});
    result = engine.pictureResult_;
  }
  // The target must hold four bytes per pixel, so 352 by 240 fills 337920 bytes. The factors are
  // widened first so the product is not computed in int.
  if (result != 0) std::memset(target, kConvertedByte, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return result;
}

int FakeEngine::RecordWithResult(EngineCall call) {
  std::lock_guard lock(mutex_);
  // Lookup and recording happen under one lock, and the operation is read before the call is moved
  // away.
  auto result = results_.find(call.op);
  calls_.push_back(std::move(call));
  return result != results_.end() ? result->second : 1;
}

int FakeEngine::CameraCommand(DvrLiveEngine* self, int session, const void* block) {
  EngineCall call{EngineCall::kCameraCommand, session};
  // The bytes are copied, so the caller can reuse its block; it must be at least as large as the
  // command structure.
  std::memcpy(&call.command, block, sizeof call.command);
  return Of(self).RecordWithResult(call);
}

int FakeEngine::DeviceProperty(DvrLiveEngine* self, int session, int key, int zero, void* record) {
  // The key is kept as code and the next argument as value. The record is only read, two bytes of
  // it.
  EngineCall call{EngineCall::kDeviceProperty, session, key, zero};
  std::memcpy(call.property, record, sizeof call.property);
  return Of(self).RecordWithResult(call);
}

int FakeEngine::BroadcastSearch(DvrLiveEngine* self, int one, void* first, void* second, int zero) {
  EngineCall call{EngineCall::kBroadcastSearch, 0, one, zero};
  // The pointers are kept as values and not followed.
  call.hostValues[0] = first;
  call.hostValues[1] = second;
  return Of(self).RecordWithResult(call);
}

bool FakeEngine::Deliver(int session, const std::function<void(const DvrLiveCallbacks&)>& call) {
  DvrLiveCallbacks callbacks;
  {
    std::lock_guard lock(mutex_);
    // Testing the flag and raising the count under one lock leaves Disconnect no gap: either it
    // sees this callback and waits, or the callback is refused.
    if (session < 1 || session > 16 || !connected_[session]) return false;
    ++inCallback_[session];
    callbacks = callbacks_;
  }
  // Runs on the calling thread without the lock, so a callback may call the engine.
  call(callbacks);
  std::lock_guard lock(mutex_);
  // Only the last callback out wakes a waiting Disconnect: going from 2 to 1 does not, from 1 to 0
  // does.
  if (--inCallback_[session] == 0) idle_.notify_all();
  return true;
}

bool FakeEngine::DeliverOnEngineThread(int session, const std::function<void(const DvrLiveCallbacks&)>& call) {
  bool delivered = false;
  std::thread thread([&] { delivered = Deliver(session, call); });
  // The join comes before delivered is read and keeps the captured references valid. A caller must
  // not hold a lock that the callback needs.
  thread.join();
  return delivered;
}

bool FakeEngine::ReportError(int session, long code, const char* text) {
  return DeliverOnEngineThread(session, [&](const DvrLiveCallbacks& callbacks) {
    // The text pointer travels as a number and is used while this call waits, so a temporary
    // string will do.
    callbacks.getCallError(session, code, reinterpret_cast<long>(text), 0);
  });
}

bool FakeEngine::DeliverImage(int session, DvrLiveImage image) {
  return DeliverOnEngineThread(session, [&](const DvrLiveCallbacks& callbacks) {
    // The callback gets the address of this function's own copy, which ends with the call.
    callbacks.getRawImage(static_cast<unsigned char>(session), reinterpret_cast<long>(&image), 0);
  });
}

}  // namespace onwatch::testing
