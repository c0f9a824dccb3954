// The whole road of a recording: the simulator streams, the stream engine
// receives, the live library hands the recording data to the recorder module
// it was given, and ten seconds of a live session become a recording of about
// ten seconds whose pictures are the simulator's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "common/recorded_files.h"
#include "common/testing/temp_folder.h"
#include "dvr/capturo.h"
#include "dvr/engine.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "engine/tests/support/sim_device.h"
#include "recorder/src/media/civil_time.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

using dvrengine::testing::kSimPassword;
using dvrengine::testing::kSimUser;
using dvrengine::testing::SimDevice;
using namespace std::chrono_literals;

int IgnorePicture(void*, const DvrDisplayRecord*) { return 0; }

// The device time the simulator put into a picture's comment
// ("devtime=YYYY-MM-DD HH:MM:SS.mmm"), in milliseconds.
std::optional<int64_t> DeviceTimeOf(const std::vector<uint8_t>& jpeg) {
  const std::string text(jpeg.begin(), jpeg.end());
  const size_t at = text.find("devtime=");
  if (at == std::string::npos) return std::nullopt;
  SYSTEMTIME t{};
  unsigned year, month, day, hour, minute, second, ms;
  if (std::sscanf(text.c_str() + at, "devtime=%u-%u-%u %u:%u:%u.%u", &year, &month, &day, &hour, &minute, &second,
                  &ms) != 7) {
    return std::nullopt;
  }
  t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day);
  t.wHour = WORD(hour), t.wMinute = WORD(minute), t.wSecond = WORD(second), t.wMilliseconds = WORD(ms);
  return ToMilliseconds(t);
}

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

TEST(LiveRecordingTest, TenSecondsOfALiveSessionBecomeTheSimulatorsPicturesOnDisk) {
  SimDevice sim({"--type", "2", "--size", "176x144"});
  TempFolder folder;
  TEST_WaveOutUseFake(TRUE);
  HMODULE recorder = LoadLibraryA(CAPTURO_MODULE_DIR "/" DVR_RECORDER_MODULE_NAME);
  ASSERT_NE(recorder, nullptr);
  auto setFolder = Resolve<decltype(&CapturoSetRecordFolder)>(recorder, "CapturoSetRecordFolder");
  auto getFileName = Resolve<DvrGetFileNameFn>(recorder, "GetFileName");
  auto stop = Resolve<decltype(&CapturoStopRecording)>(recorder, "CapturoStopRecording");
  auto status = Resolve<decltype(&CapturoGetStatus)>(recorder, "CapturoGetStatus");
  auto close = Resolve<decltype(&CapturoClose)>(recorder, "CapturoClose");
  ASSERT_TRUE(setFolder && getFileName && stop && status && close);
  ASSERT_EQ(setFolder(folder.Path("rec").c_str()), 1);

  DvrLiveEngine* engine = DvrLiveEngineCreate();
  ASSERT_NE(engine, nullptr);
  DvrLiveEngineSetTimeouts(engine, 2000, 3000);
  HWND window = DvrCreateWindow();
  ASSERT_EQ(LiveDllInitial(nullptr, recorder, engine), 1);
  LiveRegisterMsgHwnd(window);

  DvrLoginParams login{};
  std::strncpy(login.address, "127.0.0.1", sizeof login.address - 1);
  std::strncpy(login.userName, kSimUser, sizeof login.userName - 1);
  std::strncpy(login.password, kSimPassword, sizeof login.password - 1);
  login.httpPort = static_cast<uint16_t>(sim.port());
  login.recordingMode = 0;  // the recorder records from login
  login.audioWanted = 1;
  int audioNow = 1;
  const int n = Login(0, window, &login, &audioNow, 0xFFFF);
  ASSERT_GT(n, 0);
  const DvrCallbackPair display{&IgnorePicture, nullptr};
  StartRun(static_cast<unsigned char>(n), &display, nullptr);

  char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
  ASSERT_TRUE(WaitFor([&] { return getFileName(n, name) == 1; }, 10s)) << "no recording began";
  const std::string path = name;
  std::this_thread::sleep_for(10s);
  EXPECT_EQ(stop(n), 1);
  CapturoStatus recorded{};
  ASSERT_EQ(status(n, &recorded), 1);
  EXPECT_EQ(recorded.framesDropped, 0u);
  EXPECT_EQ(recorded.framesDamaged, 0u);
  Logout(static_cast<unsigned char>(n));
  LiveDllClose();
  DvrLiveEngineDestroy(engine);
  DvrDestroyWindow(window);
  close();
  FreeLibrary(recorder);

  // About ten seconds, by the header's stamps and by the index.
  EXPECT_EQ(path.rfind(folder.Path("rec/127.0.0.1/"), 0), 0u) << path;
  SYSTEMTIME start{};
  uint32_t length = 0;
  ASSERT_EQ(dvr::ReadRecordingHeader(path.c_str(), &start, &length), 1);
  EXPECT_GE(length, 9500u);
  EXPECT_LE(length, 10500u);
  const std::vector<DvrIndexRecord> index = ReadIndexFile(IndexOf(path));
  EXPECT_GE(index.size(), 10u);
  EXPECT_LE(index.size(), 12u);
  uint32_t startOffset = 0, endOffset = 0;
  ASSERT_EQ(dvr::FindIndexOffsets(path.c_str(), start, false, start, &startOffset, &endOffset), 1);
  EXPECT_EQ(startOffset, DVR_RECORDING_HEADER_SIZE);

  // Whole, and the simulator's: JPEG pictures with its device time, 25 a
  // second, their stamps as far apart as their device times; and its sound.
  const std::optional<ReadRecording> recording = ReadDataFile(path);
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->wholeBytes, recording->fileSize);
  EXPECT_EQ(recording->header.streamKind, DVR_STREAM_KIND_MJPEG_AUDIO);
  size_t pictures = 0, sounds = 0;
  std::optional<int64_t> firstDeviceTime;
  for (const ReadFrame& frame : recording->frames) {
    if (frame.header.kind == DVR_MEDIA_KIND_AUDIO) {
      ++sounds;
      continue;
    }
    ++pictures;
    ASSERT_GE(frame.payload.size(), 4u);
    EXPECT_EQ(frame.payload[0], 0xFF);
    EXPECT_EQ(frame.payload[1], 0xD8);
    const std::optional<int64_t> deviceTime = DeviceTimeOf(frame.payload);
    ASSERT_TRUE(deviceTime) << "picture " << pictures << " has no device time";
    if (!firstDeviceTime) {
      // The recording starts at its first picture's device time.
      firstDeviceTime = deviceTime;
      EXPECT_EQ(ToMilliseconds(recording->header.startTime), *deviceTime);
    }
    EXPECT_NEAR(double(*deviceTime - *firstDeviceTime), double(frame.header.stampMs), 200.0) << "picture " << pictures;
  }
  EXPECT_NEAR(double(pictures), 250.0, 25.0);
  EXPECT_NEAR(double(sounds), 250.0, 50.0);  // a 40 ms block at a time
}

}  // namespace
}  // namespace capturo::testing
