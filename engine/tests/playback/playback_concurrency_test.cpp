// Many host threads at once on one playback engine: each opens, commands
// and closes its own slots over and over while their players call back, and
// once a close has returned no callback for that slot may come until it is
// opened again. A download is started and stopped alongside.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "dvr/engine.h"
#include "dvr/rewindor.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/made_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

// Per index: 1 while its file is open (set before the open, cleared after
// the close returned), and the callbacks that came while it was 0.
std::array<std::atomic<int>, 18> open{};
std::array<std::atomic<int>, 18> strays{};
std::array<std::atomic<int>, 18> calls{};

void Arrived(long index) {
  if (index < 1 || index > 17) return;
  calls[size_t(index)].fetch_add(1);
  if (open[size_t(index)].load() == 0) strays[size_t(index)].fetch_add(1);
}
int OnImage(unsigned char index, long, long) {
  Arrived(index);
  return 0;
}
int OnAudio(unsigned char index, long, long) {
  Arrived(index);
  return 0;
}
int OnError(long index, long, long, long) {
  Arrived(index);
  return 0;
}

TEST(PlaybackConcurrencyTest, ClosedSlotsGetNoCallbackWhileOthersOpenAndCommandTheirs) {
  MadeRecordings made;
  const std::string path = made.Make({.pictures = 50, .sound = true});
  DvrPlaybackEngine* engine = DvrPlaybackEngineCreate();
  ASSERT_NE(engine, nullptr);
  const DvrPlaybackEngineVtbl& ops = *engine->vtbl;
  static const DvrPlaybackCallbacks callbacks{&OnAudio, &OnImage, &OnError};
  ASSERT_EQ(ops.registerCallbacks(engine, &callbacks), 1);

  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<std::thread> hosts;
  std::atomic<int> failedOpens{0};
  for (int t = 0; t < kThreads; ++t) {
    hosts.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int round = 0; round < kRounds; ++round) {
        for (int index = 1 + 4 * t; index <= 4 + 4 * t; ++index) {
          open[size_t(index)] = 1;
          const RewindorOpenRequest request =
              MakeOpenRequest(path, {.audio = true, .backward = random() % 2 == 0, .level = int(random() % 5)});
          int slot = index;
          if (ops.openFile(engine, &slot, &request, 0, 0) != 1) failedOpens.fetch_add(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
        for (int index = 1 + 4 * t; index <= 4 + 4 * t; ++index) {
          switch (random() % 5) {
            case 0: ops.playControl(engine, index, 1, 255, 255); break;
            case 1: ops.playControl(engine, index, 2, int(random() % 2), 255); break;
            case 2: ops.adjust(engine, index, DVR_ADJUST_POSITION, int(random() % 3), 0, 0); break;
            case 3: ops.switchDisplay(engine, index, int(random() % 2) * 3); break;
            default: ops.playControl(engine, index, 0, int(random() % 2), int(random() % 5)); break;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
        for (int index = 1 + 4 * t; index <= 4 + 4 * t; ++index) {
          ops.closeFile(engine, index);
          open[size_t(index)] = 0;
        }
      }
    });
  }
  // The download slot, started and stopped alongside: it fails to reach a
  // device and reports it, or is stopped first.
  hosts.emplace_back([&] {
    for (int round = 0; round < kRounds; ++round) {
      DvrEngineDownloadRequest request{};
      std::strcpy(request.address, "127.0.0.1");
      request.httpPort = 9;  // nothing listens there
      std::strcpy(request.recordingName, "CH01_0001");
      const std::string target = made.Folder() + "/down.qiv";
      std::strncpy(request.targetPath, target.c_str(), sizeof request.targetPath - 1);
      request.show = 1;
      open[17] = 1;
      ops.startDownload(engine, &request, sizeof request, 0, 0);
      std::this_thread::sleep_for(5ms);
      ops.stopDownload(engine);
      open[17] = 0;
    }
  });
  for (std::thread& host : hosts) host.join();
  DvrPlaybackEngineDestroy(engine);
  EXPECT_EQ(failedOpens.load(), 0);
  for (int index = 1; index <= 17; ++index) EXPECT_EQ(strays[size_t(index)].load(), 0) << "index " << index;
  for (int index = 1; index <= 16; ++index) EXPECT_GT(calls[size_t(index)].load(), 0) << "index " << index;
}

}  // namespace
}  // namespace dvrengine::testing
