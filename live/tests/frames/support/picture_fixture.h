// The fixture of the picture, recording-data and audio tests: the library
// started with the fake engine and the frame recorder module, sessions logged
// in and started with a display callback that keeps what it was shown.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/onwatch.h"
#include "live/tests/frames/support/frame_recorder.h"
#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {

// A display callback that copies every record it is handed.
class DisplaySink {
 public:
  DvrCallbackPair Pair() { return DvrCallbackPair{&DisplaySink::Callback, this}; }
  std::vector<DvrDisplayRecord> Take();
  size_t Count() const;

 private:
  static int Callback(void* user, const DvrDisplayRecord* record);
  mutable std::mutex mutex_;
  std::vector<DvrDisplayRecord> shown_;
};

// How a failed comparison shows an engine's picture call.
void PrintTo(const PictureCall& call, std::ostream* out);

// A display record's text field as a string.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A device that reports deviceType at connection.
FakeDevice DeviceOfType(uint16_t deviceType);

class PictureTest : public LiveLibraryTest {
 protected:
  void SetUp() override;

  // Logs in a device of deviceType (each at an address of its own) and starts
  // it, with the sink's display callback unless withCallback is false.
  // options, when given, fills in the host's login block. Returns the session.
  int StartDevice(uint16_t deviceType, bool withCallback = true, const DvrLoginParams* options = nullptr);
  // The kept connect block, where the engine's answers at connection land.
  DvrConnectBlock& Kept(int session);
  // A picture of width x height over this fixture's pixel bytes.
  DvrLiveImage Picture(int width = 352, int height = 240);
  // Delivers a picture from an engine thread; false when the engine did not.
  bool Show(int session, const DvrLiveImage& image) { return engine.DeliverImage(session, image); }
  // The display records shown since the last call.
  std::vector<DvrDisplayRecord> Shown() { return sink.Take(); }
  // Delivers recording data from an engine thread.
  bool DeliverBits(int session, const DvrLiveBits& bits);

  DisplaySink sink;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(1920 * 1080 * 4, 0x5A);
  int nextAddress = 1;
};

}  // namespace onwatch::testing
