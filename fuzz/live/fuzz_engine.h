// A live stream engine for the fuzz targets, in the layout the library
// expects, on one thread: a connect answers with the device the target set
// up, a CGI request with the target's answer (and the byte count it chooses to
// report), and the picture operations write exactly the bytes a real engine
// writes into their targets, so that a target buffer the library made too
// small shows. Every request URL is handed to the target to check.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "dvr/engine.h"
#include "dvr/onwatch.h"
#include "fuzz/common/fuzz_file.h"

namespace onwatch::fuzzing {

// Bytes of a packed picture of a pixel format (what image scale writes).
inline size_t PackedBytes(int format, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (format) {
    case DVR_PIXEL_BGRA32: return pixels * 4;
    case DVR_PIXEL_BGR24: return pixels * 3;
    case DVR_PIXEL_I420:
      return pixels + 2 * (static_cast<size_t>(width + 1) / 2) * (static_cast<size_t>(height + 1) / 2);
    default: return 0;
  }
}

struct FuzzDevice {
  uint16_t deviceType = 0;
  int32_t channelCount = 0;
  uint8_t pixelFormat = 1;  // what the engine leaves in the connect block
  std::function<void(DvrConnectBlock&)> fill;  // further engine fields
};

// The answer to one CGI request: the bytes, the count reported (may differ
// from the bytes written), and the operation's result.
struct FuzzAnswer {
  std::string body;
  std::optional<int> reportedLength;  // nothing: the bytes written
  int result = 1;
};

class FuzzEngine {
 public:
  FuzzEngine() {
    table_.registerCallbacks = [](DvrLiveEngine* self, const DvrLiveCallbacks* callbacks) {
      Of(self).callbacks_ = *callbacks;
      return 1;
    };
    table_.connect = [](DvrLiveEngine* self, int*, void* block, int size, int) {
      FuzzEngine& engine = Of(self);
      dvr::fuzzing::Require(size == static_cast<int>(sizeof(DvrConnectBlock)), "a connect hands the whole block");
      auto& connect = *static_cast<DvrConnectBlock*>(block);
      connect.deviceType = engine.device.deviceType;
      connect.channelCount = engine.device.channelCount;
      connect.pixelFormat = engine.device.pixelFormat;
      if (engine.device.fill) engine.device.fill(connect);
      return 1;
    };
    table_.startStream = [](DvrLiveEngine*, int) { return 1; };
    table_.disconnect = [](DvrLiveEngine*, int) { return 1; };
    table_.switchDisplay = [](DvrLiveEngine*, int, int) { return 1; };
    table_.control = [](DvrLiveEngine*, int, int, int, int, int) { return 1; };
    table_.broadcastSearch = [](DvrLiveEngine*, int, void*, void*, int) { return 1; };
    table_.scaleImage = [](DvrLiveEngine*, int sourceFormat, int targetFormat, const void* source, int width,
                           int height, void* target, int targetWidth, int targetHeight, int, int) {
      Touch(source, PackedBytes(sourceFormat, width, height));
      Fill(target, PackedBytes(targetFormat, targetWidth, targetHeight));
      return 1;
    };
    table_.convertFrame = [](DvrLiveEngine*, int, const void* source, void* target, int width, int height) {
      Touch(source, PackedBytes(DVR_PIXEL_I420, width, height));
      Fill(target, PackedBytes(DVR_PIXEL_BGRA32, width, height));
      return 1;
    };
    table_.cameraCommand = [](DvrLiveEngine* self, int, const void*) { return Of(self).commandResult; };
    table_.deviceProperty = [](DvrLiveEngine* self, int, int, int, void*) { return Of(self).commandResult; };
    table_.cgiRequest = [](DvrLiveEngine* self, int, const char* credentials, const char* url, char* buffer,
                           int* length) {
      FuzzEngine& engine = Of(self);
      dvr::fuzzing::Require(credentials != nullptr && url != nullptr && buffer != nullptr && length != nullptr,
                            "a request names its credentials, URL and buffer");
      dvr::fuzzing::Require(*length > 0, "a request has room for an answer");
      if (engine.onRequest) engine.onRequest(url);
      FuzzAnswer answer = engine.answer ? engine.answer(url, *length) : FuzzAnswer{};
      // The buffer must be as long as the capacity the library says it is.
      const size_t written = std::min(answer.body.size(), static_cast<size_t>(*length));
      std::memset(buffer, 'x', static_cast<size_t>(*length));
      std::memcpy(buffer, answer.body.data(), written);
      *length = answer.reportedLength.value_or(static_cast<int>(written));
      return answer.result;
    };
  }
  FuzzEngine(const FuzzEngine&) = delete;
  FuzzEngine& operator=(const FuzzEngine&) = delete;

  DvrLiveEngine* com() { return &self_.com; }
  const DvrLiveCallbacks& callbacks() const { return callbacks_; }

  FuzzDevice device;
  // The answer to a request of url that has room for capacity bytes.
  std::function<FuzzAnswer(const std::string& url, int capacity)> answer;
  std::function<void(const std::string& url)> onRequest;
  int commandResult = 1;

 private:
  struct Self {
    DvrLiveEngine com;
    FuzzEngine* engine;
  };
  static FuzzEngine& Of(DvrLiveEngine* com) { return *reinterpret_cast<Self*>(com)->engine; }

  // Reads the first and the last byte of what an operation is handed.
  static void Touch(const void* source, size_t bytes) {
    if (source == nullptr || bytes == 0) return;
    const auto* p = static_cast<const volatile uint8_t*>(source);
    sink_ = sink_ + p[0] + p[bytes - 1];
  }
  static void Fill(void* target, size_t bytes) {
    if (target != nullptr && bytes != 0) std::memset(target, 0x5A, bytes);
  }

  DvrLiveEngineVtbl table_{};
  Self self_{{&table_}, this};
  DvrLiveCallbacks callbacks_{};
  static inline volatile unsigned sink_ = 0;
};

}  // namespace onwatch::fuzzing
