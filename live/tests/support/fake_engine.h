// A stream engine for tests, in the COM layout the library expects. It answers
// CGI requests from a table of URL -> answer, records every call with its
// arguments, returns scripted results for connect and stream start, and calls
// the library's callbacks from its own threads.
//
// It keeps the callback lifetime contract: a callback for a session runs only
// while the session is connected, and disconnect returns only once no
// callback for that session is running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dvr/onwatch.h"

namespace onwatch::testing {

struct EngineCall {
  enum Op {
    kRegister, kConnect, kStartStream, kDisconnect, kSwitchDisplay, kControl, kCgiRequest,
    kCameraCommand, kDeviceProperty, kBroadcastSearch, kOther
  };
  Op op = kOther;
  int session = 0;
  int code = 0;   // control code, display mode
  int value = 0;  // control value
  std::string credentials{};
  std::string url{};
  DvrConnectBlock connect{};  // the block as the library sent it
  DvrCameraCommandBlock command{};  // camera command
  uint8_t property[2] = {};         // device property record (code: its key)
  void* hostValues[2] = {};         // broadcast search (code: its first argument)
};

// An image scale (slot 17) or frame convert (slot 26) call.
struct PictureCall {
  bool convert = false;  // frame convert; otherwise image scale
  int sourceFormat = 0;
  int targetFormat = 0;
  const void* source = nullptr;
  int width = 0;
  int height = 0;
  void* target = nullptr;
  int targetWidth = 0;
  int targetHeight = 0;
  bool operator==(const PictureCall&) const = default;
};

// What the device at an address reports when it is connected.
struct FakeDevice {
  uint16_t deviceType = 0;
  std::string recordingName;
  std::string deviceValueText;
  int32_t channelCount = 0;
  int32_t extraOptionEnabled = -1;  // -1: leave what the library sent
  uint8_t connectOption2 = 0;
  uint16_t videoWidth = 352;
  uint16_t videoHeight = 240;
  // Further engine fields of the connect block (camera kinds, PTZ addresses,
  // channel select...), filled after the others.
  std::function<void(DvrConnectBlock&)> fill;
};

class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  DvrLiveEngine* com() { return &handle_.com; }

  // ---- Scripting -------------------------------------------------------------
  // The answer to the request for exactly url (text as the device sends it).
  void SetAnswer(const std::string& url, std::string body, int result = 1);
  // The result of requests whose URL has no answer (default 0: not answered).
  void SetUnknownUrlResult(int result);
  void SetDevice(const std::string& address, FakeDevice device);
  // Results of the next connects / stream starts, in order; after them the default.
  void QueueConnectResults(std::vector<int> results);
  void SetConnectResult(int result);
  // The result of every connect that logs a lost session in again (its
  // reconnect flag set), ahead of the results above; nothing: those apply.
  void SetReconnectResult(std::optional<int> result);
  void QueueStartResults(std::vector<int> results);
  void SetControlResult(int result);
  // The answer of image scale and frame convert (default 1). A frame convert
  // that answers nonzero fills its target with kConvertedByte.
  void SetPictureResult(int result);
  static constexpr unsigned char kConvertedByte = 0xC5;
  // The result of camera commands, device property calls and broadcast
  // searches (default 1).
  void SetResult(EngineCall::Op op, int result);
  // Runs inside every connect (before it answers), e.g. to let time pass.
  void OnConnect(std::function<void(int session)> hook);

  // ---- What the library did ------------------------------------------------------
  std::vector<EngineCall> Calls() const;
  std::vector<EngineCall> CallsOf(EngineCall::Op op) const;
  std::vector<std::string> RequestedUrls() const;
  void ClearCalls();
  std::vector<PictureCall> PictureCalls() const;
  bool Connected(int session) const;
  const DvrLiveCallbacks& callbacks() const { return callbacks_; }

  // ---- Callbacks from the engine's threads -------------------------------------------
  // Runs call on a thread of the engine if session is connected; true if it ran.
  bool Deliver(int session, const std::function<void(const DvrLiveCallbacks&)>& call);
  // The same, on a new engine thread, waiting for it.
  bool DeliverOnEngineThread(int session, const std::function<void(const DvrLiveCallbacks&)>& call);
  // Convenience forms.
  bool ReportError(int session, long code, const char* text = nullptr);
  bool DeliverImage(int session, DvrLiveImage image);

 private:
  struct Handle {
    DvrLiveEngine com;
    FakeEngine* owner;
  };
  static FakeEngine& Of(DvrLiveEngine* self) { return *reinterpret_cast<Handle*>(self)->owner; }
  static int RegisterCallbacks(DvrLiveEngine* self, const DvrLiveCallbacks* callbacks);
  static int Connect(DvrLiveEngine* self, int* session, void* block, int size, int zero);
  static int StartStream(DvrLiveEngine* self, int session);
  static int Disconnect(DvrLiveEngine* self, int session);
  static int SwitchDisplay(DvrLiveEngine* self, int session, int mode);
  static int Control(DvrLiveEngine* self, int session, int code, int value, int, int);
  static int CgiRequest(DvrLiveEngine* self, int session, const char* credentials, const char* url, char* buffer,
                        int* length);
  static int ScaleImage(DvrLiveEngine* self, int sourceFormat, int targetFormat, const void* source, int width,
                        int height, void* target, int targetWidth, int targetHeight, int, int);
  static int ConvertFrame(DvrLiveEngine* self, int, const void* source, void* target, int width, int height);
  static int CameraCommand(DvrLiveEngine* self, int session, const void* block);
  static int DeviceProperty(DvrLiveEngine* self, int session, int key, int zero, void* record);
  static int BroadcastSearch(DvrLiveEngine* self, int one, void* first, void* second, int zero);
  // Records call and returns the result set for its operation.
  int RecordWithResult(EngineCall call);
  void Record(EngineCall call);

  DvrLiveEngineVtbl vtbl_{};
  Handle handle_{};
  DvrLiveCallbacks callbacks_{};

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<EngineCall> calls_;
  struct Answer {
    std::string body;
    int result;
  };
  std::map<std::string, Answer> answers_;
  int unknownUrlResult_ = 0;
  std::map<std::string, FakeDevice> devices_;
  std::deque<int> connectResults_;
  int connectResult_ = 1;
  std::optional<int> reconnectResult_;
  std::deque<int> startResults_;
  int controlResult_ = 1;
  std::vector<PictureCall> pictureCalls_;
  int pictureResult_ = 1;
  std::map<EngineCall::Op, int> results_;
  std::function<void(int)> onConnect_;
  bool connected_[17] = {};
  int inCallback_[17] = {};
};

}  // namespace onwatch::testing
