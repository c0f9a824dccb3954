// The live stream engine as the library calls it: a thin value wrapper over the
// engine's operation table that turns a missing engine or a missing operation
// into a failure answer (0) instead of a call through a null pointer.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

class Engine {
 public:
  explicit Engine(DvrLiveEngine* com) : com_(com) {}

  explicit operator bool() const { return com_ != nullptr && com_->vtbl != nullptr; }
  DvrLiveEngine* com() const { return com_; }

  int RegisterCallbacks(const DvrLiveCallbacks& callbacks) const;
  // 1 = connected; the engine fills its fields of block.
  int Connect(int session, DvrConnectBlock& block) const;
  int StartStream(int session) const;
  int Disconnect(int session) const;
  int SwitchDisplay(int session, int displayMode) const;
  int Control(int session, int code, int value) const;
  // 1 = answered; *length is the capacity on entry, the received bytes on return.
  int CgiRequest(int session, const char* credentials, const char* url, char* buffer, int* length) const;
  // 1 = sent.
  int CameraCommand(int session, const DvrCameraCommandBlock& block) const;
  // The device property operation (DVR_DEVICE_PROPERTY_KEY) with a two-byte record. 1 = done.
  int DeviceProperty(int session, DvrDevicePropertyWrite& record) const;
  // 1 = started; the two host values are passed on unchanged.
  int BroadcastSearch(void* first, void* second) const;
  // 1 = the picture at source was scaled into target.
  int ScaleImage(int sourceFormat, int targetFormat, const void* source, int sourceWidth, int sourceHeight,
                 void* target, int targetWidth, int targetHeight) const;
  // Nonzero = the decoded frame at source was converted into target (width x height x 4 bytes).
  int ConvertFrame(const void* source, void* target, int width, int height) const;

 private:
  DvrLiveEngine* com_;
};

}  // namespace onwatch
