// The picture tests' fixture and display sink.
#include "live/tests/frames/support/picture_fixture.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace onwatch::testing {

// Supplies the picture tests with started sessions, records to deliver and a sink for what is
// displayed. SetUp starts the library with the recorder module; StartDevice then adds a fake
// device, logs in and registers the sink, after which a test delivers pictures or bits through the
// engine. The sink's mutex guards its list, which engine threads fill and the test thread empties.
std::vector<DvrDisplayRecord> DisplaySink::Take() {
  std::lock_guard lock(mutex_);
  std::vector<DvrDisplayRecord> taken;
  taken.swap(shown_);
  return taken;
}

size_t DisplaySink::Count() const {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

int DisplaySink::Callback(void* user, const DvrDisplayRecord* record) {
  auto* sink = static_cast<DisplaySink*>(user);
  std::lock_guard lock(sink->mutex_);
  // Stores a copy, so the entry does not depend on how long the caller keeps the record.
  sink->shown_.push_back(*record);
  return 1;
}

void PrintTo(const PictureCall& call, std::ostream* out) {
  *out << (call.convert ? "convert " : "scale ") << call.sourceFormat << "->" << call.targetFormat << " "
       << call.source << " " << call.width << "x" << call.height << " -> " << call.target << " " << call.targetWidth
       << "x" << call.targetHeight;
}

FakeDevice DeviceOfType(uint16_t deviceType) {
  FakeDevice device;
  device.deviceType = deviceType;
  return device;
}

void PictureTest::SetUp() {
  LiveLibraryTest::SetUp();
  // Drops hand-offs an earlier test left in the recorder module.
  TakeHandOffs();
  // The same library, now with the recorder module of these tests.
  ASSERT_EQ(LiveDllInitial(nullptr, FrameRecorderModule(), nullptr), 1);
}

int PictureTest::StartDevice(uint16_t deviceType, bool withCallback, const DvrLoginParams* options) {
  // Each call uses a new address, so one test can start many devices.
  const std::string address = "10.60.0." + std::to_string(nextAddress++);
  engine.SetDevice(address, DeviceOfType(deviceType));
  DvrLoginParams block = options ? *options : DvrLoginParams{};
  const DvrLoginParams host = HostBlock(address);
  // Address, user name, password and port always come from HostBlock and replace those in options;
  // the other fields of options stay.
  std::memcpy(block.address, host.address, sizeof block.address);
  std::memcpy(block.userName, host.userName, sizeof block.userName);
  std::memcpy(block.password, host.password, sizeof block.password);
  block.httpPort = host.httpPort;
  int audioNow = 0;
  const int n = Login(0, nullptr, &block, &audioNow, 0);
  // A failed login is passed on as it is, and no session is started.
  if (n <= 0) return n;
  const DvrCallbackPair display = sink.Pair();
  StartRun(static_cast<unsigned char>(n), withCallback ? &display : nullptr, nullptr);
  return n;
}

// Returns the session's own block, so a test can change settings such as the pixel format in
// place; a session without one throws instead of following a null pointer.
DvrConnectBlock& PictureTest::Kept(int session) {
  DvrConnectBlock* kept = Record(session).keptConnect;
  if (kept == nullptr) throw std::runtime_error("no kept connect block");
  return *kept;
}

DvrLiveImage PictureTest::Picture(int width, int height) {
  DvrLiveImage image{};
  image.pixels = pixels.data();
  image.width = width;
  image.height = height;
  return image;
}

// The result tells whether the delivery took place; the answer of getBits itself is dropped.
bool PictureTest::DeliverBits(int session, const DvrLiveBits& bits) {
  return engine.DeliverOnEngineThread(session, [&](const DvrLiveCallbacks& callbacks) {
    callbacks.getBits(static_cast<unsigned char>(session), reinterpret_cast<long>(&bits), 0);
  });
}

}  // namespace onwatch::testing
