// What a live engine hands the library through its callbacks, arbitrary from
// end to end: pictures of any size in any pixel format, recording data, audio
// blocks in any format and engine events with their status texts, for a
// logged-in session of any device type, mixed with the host's switches, into
// a library with a message window, a database and a recorder module. The
// display callback checks the record it is handed: texts that end inside
// their fields, the picture's size, and picture bytes it may read.
//
// Input: byte 0 picks the device type, byte 1 the session's setup (bits 0-1
// the engine's pixel format, 0 BGRA, 1 BGR, 2 I420, 3 another; bit 2 audio
// wanted; bit 3 the motion copy; bit 4 a display callback; bit 5 a message
// window; bit 6 a status-only session). Then events, each a kind byte and its
// bytes: 0 a picture (the image record, whose picture address the target
// sets to pixels of the size the record gives), 1 recording data (the bits record; bit 0 of its first byte: with
// data), 2 an audio block (16-bit length, then the wave format), 3 an engine
// event (a code byte, then a NUL-terminated text), 4 a host switch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/message_window.h"
#include "common/testing/test_modules.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "fuzz/live/fuzz_engine.h"

namespace {

using dvr::fuzzing::Require;
using onwatch::fuzzing::FuzzEngine;
using onwatch::fuzzing::PackedBytes;

constexpr uint16_t kDeviceTypes[] = {0, 1, 2, 7, 8, 9, 17, 18, 22, 23, 24, 30, 31, 35, 39, 40};
constexpr long kEventCodes[] = {-1, -2, -3, -4, -5, -6, 0, 7};
// Pictures are cut to this many pixels, so that one input stays quick; their
// sides keep any value.
constexpr int64_t kMostPixels = int64_t{1} << 21;

// The answer every login query gets: titles and settings for each kind of device.
const char kLoginAnswer[] =
    "0\nOK\nCamera.System.Display=ALL\nCamera.System.Title=Lobby\nCamera.System.Position=D-R\n"
    "DVR.Misc.DateFormat=1\nDVR.Display.Title=ON\nDVR.Camera.CH1.Title=Gate\n";

struct World {
  FuzzEngine engine;
  dvr::testing::MessageWindow window;
  dvr::testing::TestDatabaseModule database;
  dvr::testing::TestRecorderModule recorder;
  World() {
    TEST_WaveOutUseFake(TRUE);
    engine.answer = [](const std::string&, int) { return onwatch::fuzzing::FuzzAnswer{kLoginAnswer, std::nullopt, 1}; };
    LiveDllInitial(database.handle(), recorder.handle(), engine.com());
    // Without the reconnect worker a lost session stays lost: every input runs
    // on this thread alone.
    LiveSetCloseAll(1);
  }
};
World& TheWorld() {
  static World world;
  return world;
}

// What the picture being shown was made of.
struct Shown {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
};
Shown shown;
volatile unsigned sink;

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

int OnDisplay(void*, const DvrDisplayRecord* record) {
  Require(record->fromLive == 1, "a live display record says so");
  Require(record->name != nullptr && Terminated(record->name, 32), "the session name ends inside its field");
  Require(Terminated(record->infoText, sizeof record->infoText), "the info text ends inside its field");
  Require(Terminated(record->overlayText, sizeof record->overlayText), "the overlay text ends inside its field");
  Require(Terminated(record->titleText, sizeof record->titleText), "the title text ends inside its field");
  for (const auto& title : record->cameraTitles) Require(Terminated(title, sizeof title), "a camera title ends inside");
  Require(record->width == shown.width && record->height == shown.height, "the record has the picture's size");
  if (record->pixels != shown.pixels) {
    // The library's own converted frame: four bytes a pixel.
    const auto* bytes = static_cast<const volatile uint8_t*>(record->pixels);
    Require(bytes != nullptr, "a shown picture has pixels");
    sink = sink + bytes[0] + bytes[PackedBytes(DVR_PIXEL_BGRA32, record->width, record->height) - 1];
  }
  return 0;
}

// The largest side of a picture an engine delivers.
constexpr int kMostSide = 16384;

// The bytes a picture of the session's pixel format has.
size_t PictureBytes(uint8_t pixelFormat, int width, int height) {
  // No picture to speak of: the library must not read it.
  if (width <= 0 || height <= 0 || width > kMostSide || height > kMostSide) return 16;
  const int format = pixelFormat <= DVR_PIXEL_I420 ? pixelFormat : DVR_PIXEL_BGR24;
  return PackedBytes(format, width, height);
}

class Events {
 public:
  Events(const uint8_t* data, size_t size, unsigned char session, uint8_t pixelFormat)
      : data_(data), size_(size), session_(session), pixelFormat_(pixelFormat) {}

  void Run() {
    while (at_ < size_) {
      switch (data_[at_++] % 5) {
        case 0: Picture(); break;
        case 1: RecordingData(); break;
        case 2: Audio(); break;
        case 3: EngineEvent(); break;
        default: HostSwitch(); break;
      }
    }
  }

 private:
  template <typename Record>
  Record Take() {
    Record record{};
    const size_t n = std::min(sizeof record, size_ - at_);
    std::memcpy(&record, data_ + at_, n);
    at_ += n;
    return record;
  }

  void Picture() {
    DvrLiveImage image = Take<DvrLiveImage>();
    if (image.width > 0 && image.height > 0 && int64_t{image.width} * image.height > kMostPixels) {
      image.height = static_cast<int32_t>(std::max<int64_t>(1, kMostPixels / image.width));
    }
    std::vector<uint8_t> pixels(PictureBytes(pixelFormat_, image.width, image.height), 0x33);
    image.pixels = pixels.data();
    shown = Shown{image.pixels, image.width, image.height};
    TheWorld().engine.callbacks().getRawImage(session_, reinterpret_cast<long>(&image), 0);
  }

  void RecordingData() {
    DvrLiveBits bits = Take<DvrLiveBits>();
    static const uint8_t data[64] = {};
    bits.recordingData = (bits.reserved0[0] & 1) ? data : nullptr;
    TheWorld().engine.callbacks().getBits(session_, reinterpret_cast<long>(&bits), 0);
  }

  void Audio() {
    uint16_t length = 0;
    if (size_ - at_ >= 2) {
      length = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
      at_ += 2;
    }
    DvrLiveAudioPacket packet{};
    packet.format = Take<DvrWaveFormat>();
    std::vector<uint8_t> samples(length, 0x10);
    packet.samples = samples.data();
    packet.length = length;
    TheWorld().engine.callbacks().getRawAudio(session_, reinterpret_cast<long>(&packet), 0);
  }

  void EngineEvent() {
    const long code = at_ < size_ ? kEventCodes[data_[at_++] % std::size(kEventCodes)] : -6;
    const size_t end = std::min(size_, at_ + 512);
    std::string text(reinterpret_cast<const char*>(data_ + at_), end - at_);
    text = text.c_str();  // up to the first NUL
    at_ = std::min(size_, at_ + text.size() + 1);
    TheWorld().engine.callbacks().getCallError(session_, code, reinterpret_cast<long>(text.c_str()), 0);
  }

  void HostSwitch() {
    const uint8_t which = at_ < size_ ? data_[at_++] : 0;
    const unsigned char session = (which & 0x80) ? 0 : session_;
    switch (which % 6) {
      case 0: Switchdisplay(which & 8, which & 16, session, which & 32); break;
      case 1: SwitchAudio(session_, which & 8, which & 16); break;
      case 2: LiveImageFlip(session_, which & 8); break;
      case 3: LiveUpdateStatus(session_, static_cast<unsigned char>((which >> 3) & 1)); break;
      case 4: LiveSwitchMapEventShow(session_, which & 8); break;
      default: SetAudioVolume(which * 257u); break;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  unsigned char session_;
  uint8_t pixelFormat_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  World& world = TheWorld();
  const uint8_t setup = data[1];
  world.engine.device.deviceType = kDeviceTypes[data[0] % std::size(kDeviceTypes)];
  world.engine.device.channelCount = 16;
  world.engine.device.pixelFormat = (setup & 3) == 3 ? 7 : setup & 3;
  LiveRegisterMsgHwnd((setup & 32) ? world.window.hwnd() : nullptr);

  DvrLoginParams block{};
  std::strcpy(block.address, "10.0.0.1");
  std::strcpy(block.userName, "admin");
  std::strcpy(block.password, "secret");
  block.httpPort = 80;
  block.audioWanted = (setup & 4) ? 1 : 0;
  block.statusOnly = (setup & 64) ? 1 : 0;
  int audioNow = 1;
  const int n = Login(0, nullptr, &block, &audioNow, 0x8000);
  Require(n == 1, "the one session logs in");
  const auto session = static_cast<unsigned char>(n);
  const DvrCallbackPair display{OnDisplay, nullptr};
  StartRun(session, (setup & 16) ? &display : nullptr, nullptr);
  std::vector<uint8_t> motion(DVR_MOTION_BUFFER_SIZE);
  if (setup & 8) SetMotionSettingSwitch(session, 1, motion.data(), nullptr);

  Events(data + 2, size - 2, session, world.engine.device.pixelFormat).Run();

  Logout(session);
  // What the host, the database and the recorder were told is let go, so
  // that nothing builds up over the inputs.
  TEST_WaveOutFakeComplete(1000);
  world.window.Take();
  world.database.TakeRecords();
  world.recorder.TakeCalls();
  return 0;
}
