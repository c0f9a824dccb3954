// The whole road: the simulator streams, the engine receives, the live
// library hands the recording data to the recorder module, and the playback
// library plays the recording back through the engine with the time stamps
// the device put into its pictures, every picture in its second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <optional>
#include <set>
#include <thread>

#include "dvr/capturo.h"
#include "dvr/engine.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "common/testing/temp_folder.h"
#include "engine/src/media/jpeg_comment.h"
#include "engine/src/media/recording_reader.h"
#include "engine/src/util/device_time.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/playback_host.h"
#include "engine/tests/support/sim_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

int IgnorePicture(void*, const DvrDisplayRecord*) { return 0; }

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// Records about `seconds` of a live session of the simulator through the
// live library and the recorder module; the recording's data file.
std::string RecordLive(const SimDevice& sim, HMODULE recorder, const std::string& folder,
                       std::chrono::milliseconds length) {
  auto setFolder = Resolve<decltype(&CapturoSetRecordFolder)>(recorder, "CapturoSetRecordFolder");
  auto getFileName = Resolve<DvrGetFileNameFn>(recorder, "GetFileName");
  auto stop = Resolve<decltype(&CapturoStopRecording)>(recorder, "CapturoStopRecording");
  if (!setFolder || !getFileName || !stop || setFolder(folder.c_str()) != 1) return {};
  TEST_WaveOutUseFake(TRUE);
  DvrLiveEngine* engine = DvrLiveEngineCreate();
  DvrLiveEngineSetTimeouts(engine, 2000, 3000);
  HWND window = DvrCreateWindow();
  std::string path;
  if (LiveDllInitial(nullptr, recorder, engine) == 1) {
    LiveRegisterMsgHwnd(window);
    DvrLoginParams login{};
    std::strncpy(login.address, "127.0.0.1", sizeof login.address - 1);
    std::strncpy(login.userName, kSimUser, sizeof login.userName - 1);
    std::strncpy(login.password, kSimPassword, sizeof login.password - 1);
    login.httpPort = static_cast<uint16_t>(sim.port());
    login.recordingMode = 0;  // recorded from login
    int audio = 0;
    const int session = Login(0, window, &login, &audio, 0xFFFF);
    if (session > 0) {
      const DvrCallbackPair display{&IgnorePicture, nullptr};
      StartRun(static_cast<unsigned char>(session), &display, nullptr);
      char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
      const auto until = std::chrono::steady_clock::now() + 10s;
      while (getFileName(session, name) != 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
      path = name;
      std::this_thread::sleep_for(length);
      stop(session);
      Logout(static_cast<unsigned char>(session));
    }
    LiveDllClose();
  }
  DvrLiveEngineDestroy(engine);
  DvrDestroyWindow(window);
  return path;
}

// The device time each picture of the recording carries, in file order.
std::vector<int64_t> PictureDeviceTimes(const std::string& path) {
  std::vector<int64_t> times;
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  if (!source) return times;
  std::vector<FrameEntry> frames;
  ScanFrames(*source, DVR_RECORDING_HEADER_SIZE, frames, 100000);
  std::vector<uint8_t> payload;
  for (const FrameEntry& frame : frames) {
    if (frame.kind != DVR_MEDIA_KIND_VIDEO || ReadPayload(*source, frame, payload) != PayloadRead::kOk) continue;
    const std::optional<SYSTEMTIME> time = JpegDeviceTime(payload);
    times.push_back(time ? DeviceTimeMs(*time) : -1);
  }
  return times;
}

TEST(RewindorLiveTest, ALiveRecordingPlaysBackWithTheDevicesTimeStamps) {
  SimDevice sim({"--type", "2", "--size", "176x144"});
  HMODULE recorder = LoadLibraryA(CAPTURO_MODULE_DIR "/" DVR_RECORDER_MODULE_NAME);
  ASSERT_NE(recorder, nullptr);
  dvr::testing::TempFolder folder;
  const std::string path = RecordLive(sim, recorder, folder.Path("rec"), 3s);
  ASSERT_FALSE(path.empty()) << "nothing was recorded";
  const std::vector<int64_t> deviceTimes = PictureDeviceTimes(path);
  ASSERT_GE(deviceTimes.size(), 50u);
  ASSERT_EQ(std::count(deviceTimes.begin(), deviceTimes.end(), -1), 0) << "a picture without its device time";

  {
    // Through the playback library at normal speed: every picture, at the
    // pace it was recorded, in the seconds of the device's clock.
    PlaybackHost host;
    const auto started = std::chrono::steady_clock::now();
    const int index = host.Start({.files = {path}});
    ASSERT_NE(index, 0);
    ASSERT_TRUE(host.PumpUntil([&] { return host.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END); }, 10s));
    const double playedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    EXPECT_NEAR(playedMs, double(deviceTimes.back() - deviceTimes.front()), 400);
    const std::vector<HostPicture> pictures = host.Pictures();
    EXPECT_EQ(pictures.size(), deviceTimes.size());
    EXPECT_EQ(pictures.front().width, 176);
    std::vector<int64_t> seconds;
    for (const PlayReport& report : host.Reports()) {
      const int64_t second = DeviceTimeMs(report.info.timeStamp) / 1000;
      if (report.code == REWINDOR_PLAY_FRAME && (seconds.empty() || seconds.back() != second)) seconds.push_back(second);
    }
    std::vector<int64_t> expected;
    for (int64_t second = deviceTimes.front() / 1000; second <= deviceTimes.back() / 1000; ++second) expected.push_back(second);
    EXPECT_EQ(seconds, expected);
  }

  // The engine's own records: each picture's time stamp is the device time
  // it carries, to the millisecond.
  EngineProbe probe;
  ASSERT_EQ(probe.Open(1, path, {.level = 2}), 1);
  ASSERT_TRUE(probe.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
  const std::vector<DeliveredFrame> frames = probe.Frames(1);
  ASSERT_GE(frames.size(), deviceTimes.size() / 4);
  for (const DeliveredFrame& frame : frames) {
    ASSERT_GE(frame.extra[0], 0);
    ASSERT_LT(size_t(frame.extra[0]), deviceTimes.size());
    EXPECT_EQ(frame.timeMs, deviceTimes[size_t(frame.extra[0])]) << "picture " << frame.extra[0];
  }
  Resolve<decltype(&CapturoClose)>(recorder, "CapturoClose")();
  FreeLibrary(recorder);
}

}  // namespace
}  // namespace dvrengine::testing
