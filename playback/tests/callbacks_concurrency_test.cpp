// Engine callbacks on engine threads while the host's thread drives the
// library: slot records are never freed under a running callback, the host
// window and the callbacks are read safely, and closing the library waits for
// callbacks still running. Meant for the thread-sanitizer build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "dvr/platform_testing.h"
#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using namespace std::chrono_literals;

// What every stream delivers: pictures with moving positions, and now and
// then the notices a real engine sends about the file or the download.
void Stream(const FakeEngine& engine, int index, const std::string& path, int tick) {
  // All streams share this one picture. It is constant, so the engine threads only read it and the
  // test adds no data race of its own.
  static const unsigned char picture[16] = {};
  RewindorEngineFrame frame{};
  frame.pixels = picture;
  frame.width = 4;
  frame.height = 4;
  frame.positionSeconds = static_cast<uint16_t>(tick % 60);
  frame.progress = static_cast<uint8_t>(tick % 101);
  frame.timeStampValid = 1;
  frame.timeStamp = At(10, tick / 60 % 60, tick % 60);
  frame.downloadFileNumber = static_cast<uint8_t>(tick / 50);
  // File number and name change together: tick 49 still has number 0 and a name ending in _0, tick
  // 50 has 1 and _1. The number is 8 bits wide and returns to 0 at tick 12800, while the name
  // counts on.
  std::snprintf(frame.fileName, sizeof frame.fileName, "%s_%d", path.c_str(), tick / 50);
  engine.Frame(index, frame);
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    static const char* const statuses[] = {"Status=download_first\nFile.Path=/d/a.qiv", "Status=normal\nDVR.Percent=5",
                                           "Status=download_switch_file\nFile.Path=/d/a_1.qiv", "Status=hdd_no_size",
                                           "Status=download_end"};
    // Successive ticks walk through the five statuses in order, so the download starts, switches
    // file and ends over and over.
    engine.Status(index, REWINDOR_EVENT_DOWNLOAD_STATUS, statuses[tick % 5]);
    const std::string repair = "Repair.Percent=" + std::to_string(tick % 101);
    // Repair notices come from the download's stream but are addressed to an index of their own.
    engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, repair.c_str());
  } else if (tick % 40 == 39) {
    // Tick 39 sends an end of file, tick 79 a start of file, and so on in turn every 40 ticks.
    const std::string notice = "File.Path=" + path;
    engine.Status(index, tick % 80 == 79 ? REWINDOR_EVENT_START_OF_FILE : REWINDOR_EVENT_END_OF_FILE, notice.c_str());
  }
}

// Plays the host's part in the message exchange. Engine threads keep posting while a test runs, so
// a test has to pump to answer slot events and to free the status copies it was sent.
class CallbacksTest : public PlaybackTest {
 protected:
  // The host's message loop: answers slot events, frees download copies.
  int Pump() {
    int handled = 0;
    for (const Posted& posted : window.Take()) {
      ++handled;
      if (posted.message == static_cast<UINT>(REWINDOR_MSG_SLOT) && posted.wParam == REWINDOR_SLOT_EVENT) {
        // The slot index sits in bits 16 to 23 and the event in the low 16 bits: 0x00050003 is
        // event 3 for slot 5.
        const auto index = static_cast<uint8_t>(posted.lParam >> 16);
        EXPECT_GE(index, 1);
        EXPECT_LE(index, 16);
        PlaybackHandleError(index, static_cast<uint16_t>(posted.lParam & 0xFFFF));
      } else if (posted.message == static_cast<UINT>(REWINDOR_MSG_DOWNLOAD_STATUS)) {
        GlobalFree(reinterpret_cast<HGLOBAL>(posted.lParam));  // refused for the player's own record
      }
    }
    return handled;
  }
};

TEST_F(CallbacksTest, HostDrivesEverySlotWhileEnginesDeliver) {
  engine.StreamWhileOpen(Stream);
  const size_t blocks = TEST_GlobalBlocksLive();
  // The seed fixes the sequence of host calls; how they interleave with the engine threads still
  // varies from run to run.
  std::mt19937 random(11);
  // Both ends are included: pick(1, 17) adds 0 to 16 to 1.
  auto pick = [&](int low, int high) { return static_cast<int>(low + random() % (high - low + 1)); };
  std::vector<std::vector<std::string>> lists;
  for (int k = 0; k < 16; ++k) {
    // List k is meant for slot k + 1, so the even slots get files with audio, among them slot 2,
    // the one restart asks audio for.
    lists.push_back(Files(3, "s" + std::to_string(k) + "_", k % 2 ? kVideoWithAudio : kVideoOnly));
  }
  // Refills an empty index. The library chooses the index of the new slot, so looping, audio and
  // the start go by created, not by the argument.
  auto restart = [&](int index) {
    if (PlaybackGetFileName(index)) return;
    int created = 0;
    RewindorPlaySlot* slot = NewSlot(lists[static_cast<size_t>(index - 1)], &created);
    if (!slot) return;
    slot->loop = created % 3 == 0;
    int32_t position = 0;
    const int32_t audio = created == 2;
    PlaybackStart(created, nullptr, &audio, 0, &position, 1);
  };
  auto download = [&] {
    RewindorDownloadRequest request{};
    std::snprintf(request.targetPath, sizeof request.targetPath, "/d/r%d.qiv", pick(0, 9));
    request.show = static_cast<uint8_t>(pick(0, 1));
    PlaybackDLStart(nullptr, &request, pick(0, 1), 0x8000);
  };
  for (int index = 1; index <= 16; ++index) restart(index);
  download();

  int events = 0;
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    const int index = pick(1, 17);
    // Fourteen values meet thirteen cases; the one left over pumps the messages, about one step in
    // fourteen.
    switch (pick(0, 13)) {
      case 0: PlaybackFast(index); break;
      case 1: PlaybackRewind(index); break;
      case 2: PlaybackPause(index); break;
      case 3: PlaybackPlay(index); break;
      case 4: PlaybackStop(index, 0); break;
      case 5: PlaybackSwitchdisplay(static_cast<uint8_t>(pick(0, 1)), static_cast<uint8_t>(pick(0, 1)),
                                    static_cast<uint8_t>(pick(0, 17)), pick(0, 1)); break;
      case 6: PlaybackSwitchAudio(static_cast<uint8_t>(pick(0, 17)), pick(0, 1), pick(0, 1)); break;
      case 7: PlaybackPlayNext(index, pick(0, 1), nullptr); break;
      case 8: PlaybackPlayLast(index, nullptr); break;
      case 9: {
        // The download is replaced by a new request while the old one may still stream. A play
        // slot is released and created again, which frees its record while its engine thread was
        // just delivering.
        if (index == REWINDOR_DOWNLOAD_INDEX) {
          download();
        } else {
          PlaybackStop(index, 1);
          restart(index);
        }
        break;
      }
      case 10: {
        int failed = 0;
        const auto& list = lists[static_cast<size_t>(pick(0, 15))];
        PlaybackChangeFile(index, list[static_cast<size_t>(pick(0, 2))].c_str(), &failed);
        break;
      }
      case 11: {
        DvrDownloadStatus status{};
        PlaybackGetDownloadInfo(&status);
        EXPECT_LE(strnlen(status.filePath, sizeof status.filePath), sizeof status.filePath - 1);
        break;
      }
      case 12: PlaybackIsFileInList(lists[0][0].c_str()); break;
      default: events += Pump(); break;
    }
    for (int k = 1; k <= 16; ++k) restart(k);  // slots that ended come back
  }
  events += Pump();
  // Guards against an empty run: without slot events, play reports and display calls the three
  // seconds would have tested nothing.
  EXPECT_GT(events, 0);
  EXPECT_FALSE(plays.Take().empty());
  EXPECT_FALSE(displays.Take().empty());

  PlaybackDllClose();  // the download still streams; its callbacks find no player
  // Gives the download's stream time to call into the closed library. The last pump then frees
  // copies still waiting in the window, which would otherwise count as leaked blocks.
  std::this_thread::sleep_for(20ms);
  Pump();
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocks);
}

TEST_F(CallbacksTest, CloseWaitsForACallbackStillRunning) {
  // The play callback of the download blocks until the test lets it go.
  std::atomic<bool> inside{false}, release{false};
  struct Gate {
    std::atomic<bool>* inside;
    std::atomic<bool>* release;
  } gate{&inside, &release};
  ASSERT_EQ(PlaybackDllClose(), 1);  // start over with a blocking play callback
  ASSERT_EQ(PlaybackDllInitail(nullptr, engine.engine()), 1);
  // Lambdas without captures convert to plain function pointers, so the gate has to travel through
  // the user pointer.
  const RewindorPlayCallbackPair blocking = {
      [](void* user, int index, int, void*) {
        auto* g = static_cast<Gate*>(user);
        // Once released, later frames pass straight through; other slots are not held at all.
        if (index != REWINDOR_DOWNLOAD_INDEX || g->release->load()) return;
        g->inside->store(true);
        while (!g->release->load()) std::this_thread::sleep_for(1ms);
      },
      &gate};
  ASSERT_EQ(PlaybackSetPlayCallback(&blocking), 1);
  engine.StreamWhileOpen(Stream);
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  while (!inside.load()) std::this_thread::sleep_for(1ms);

  std::atomic<bool> closed{false};
  // Closing needs its own thread: it waits for the callback, and the callback waits for this
  // thread to set release. Called here, it would never return.
  std::thread closer([&] {
    PlaybackDllClose();
    closed = true;
  });
  // A close that did not wait would have had 100 ms to finish and set the flag.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(closed.load());
  // Must come before the join, which could not end while the callback is held.
  release = true;
  closer.join();
  EXPECT_TRUE(closed.load());
  EXPECT_EQ(engine.OpenIndexes(), std::set<int>{REWINDOR_DOWNLOAD_INDEX});  // left to the engine
}

}  // namespace
}  // namespace rewindor::testing
