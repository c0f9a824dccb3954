// Pictures and recording data of 16 sessions delivered from 16 engine threads
// at once, while the host switches the motion copy, waits for picture ends and
// asks for refreshes; and the exports that must wait for the end of a picture.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <thread>

#include "dvr/platform.h"
#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

using namespace std::chrono_literals;

using PictureConcurrencyTest = PictureTest;

// Runs the picture and bits callbacks on many engine threads while host calls work on the same
// sessions. The first test gives each session its own sink, picture width and overlay text, and
// looks for mixed-up records once all threads are joined. The second holds a picture inside the
// display callback with HeldPicture to show that two exports wait for it. The third runs StartRun
// against LiveImageFlip and checks the flips the engine was told.
TEST_F(PictureConcurrencyTest, SixteenSessionsFromSixteenThreads) {
  constexpr int kSessions = ONWATCH_MAX_SESSIONS;
  constexpr int kPictures = 150;
  // One element more than there are sessions, so that the session number, which starts at 1, is
  // the index.
  std::array<DisplaySink, kSessions + 1> sinks;
  std::array<std::vector<uint8_t>, kSessions + 1> motionBuffers;
  std::array<HANDLE, kSessions + 1> events{};
  for (int n = 1; n <= kSessions; ++n) {
    ASSERT_EQ(StartDevice(n % 2 ? 17 : 1), n);
    // Sessions 4, 8, 12 and 16 take the path through the converted frame, which is checked at the
    // end.
    if (n % 4 == 0) Kept(n).pixelFormat = 2;
    Kept(n).channels[n % 16].cameraKind = 11;
    const DvrCallbackPair display = sinks[n].Pair();
    // StartDevice has registered the fixture's common sink; starting again replaces it with the
    // session's own.
    StartRun(static_cast<unsigned char>(n), &display, nullptr);
    motionBuffers[n].assign(DVR_MOTION_BUFFER_SIZE, 0);
    events[n] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }

  std::atomic<int> running{kSessions};
  std::vector<std::thread> engineThreads;
  for (int n = 1; n <= kSessions; ++n) {
    engineThreads.emplace_back([&, n] {
      // Each session's pictures have a size of their own, so that a record
      // of another session would show.
      DvrLiveImage image = Picture(100 + n, 100);
      image.overlayTextPresent = 1;
      std::snprintf(image.overlayText, sizeof image.overlayText, "Display:CAMERA;Title:Cam%d", n);
      image.extraTextPresent = 1;
      std::snprintf(image.extraText, sizeof image.extraText, "x%d", n);
      char data[16] = {};
      DvrLiveBits bits{};
      bits.recordingData = data;
      bits.signalPresent = 1;
      for (int i = 0; i < kPictures; ++i) {
        // Every third picture has status 0xC0, the others the low four bits of i: picture 4 has 4,
        // picture 15 has 0xC0.
        image.dvrStatus = i % 3 == 0 ? 0xC0 : (i % 16);
        bits.dataKind = static_cast<uint8_t>(i % 8);
        engine.Deliver(n, [&](const DvrLiveCallbacks& callbacks) {
          callbacks.getRawImage(static_cast<unsigned char>(n), reinterpret_cast<long>(&image), 0);
          callbacks.getBits(static_cast<unsigned char>(n), reinterpret_cast<long>(&bits), 0);
        });
      }
      running.fetch_sub(1);
    });
  }
  std::thread host([&] {
    // The host goes on until the last engine thread has counted itself out, so its calls overlap
    // with deliveries for the whole run.
    for (int round = 0; running.load() > 0; ++round) {
      for (int n = 1; n <= kSessions; ++n) {
        const auto session = static_cast<unsigned char>(n);
        // In each round one half of the sessions is switched on and the other off, and the halves
        // change places in the next round.
        if ((round + n) % 2 == 0) {
          SetMotionSettingSwitch(session, 1, motionBuffers[n].data(), events[n]);
        } else {
          SetMotionSettingSwitch(session, 0, nullptr, nullptr);
        }
        LiveSetDetectStatus(session);
        LiveUpdateStatus(session, 0);
        SwitchAudio(session, round % 2, 0);
      }
    }
  });
  for (std::thread& thread : engineThreads) thread.join();
  host.join();

  for (int n = 1; n <= kSessions; ++n) {
    const std::vector<DvrDisplayRecord> shown = sinks[n].Take();
    // No picture may be lost or shown twice, whatever the host switched meanwhile.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPictures)) << "session " << n;
    const std::string name = "Live" + std::to_string(n);
    for (const DvrDisplayRecord& record : shown) {
      ASSERT_EQ(record.width, 100 + n);
      ASSERT_EQ(std::string(record.name), name);
      if (n % 2 == 0) {
        // Title and extra text are joined by a carriage return: session 2 shows "Cam2\rx2".
        ASSERT_EQ(Text(record.overlayText), "Cam" + std::to_string(n) + "\rx" + std::to_string(n));
      }
      if (n % 4 == 0) {
        ASSERT_EQ(record.pixels, Record(n).convertedFrame);
      }
    }
    // The event is closed only after both joins, since until then a picture could still set it.
    CloseHandle(events[n]);
  }
  EXPECT_GT(TakeHandOffs().size(), 0u);
}

// A display callback that holds the picture until the test lets it go.
struct HeldPicture {
  // Guards both flags, which the engine thread and the test thread share.
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool release = false;

  // Reports that the picture has arrived, then blocks the engine thread; the wait gives up the
  // mutex, so Release can take it.
  static int Callback(void* user, const DvrDisplayRecord*) {
    auto* held = static_cast<HeldPicture*>(user);
    std::unique_lock lock(held->mutex);
    held->inside = true;
    held->changed.notify_all();
    held->changed.wait(lock, [&] { return held->release; });
    return 1;
  }
  void WaitInside() {
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so it does not matter if the callback got here
    // first.
    changed.wait(lock, [&] { return inside; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    // Never set back, so each round of a test needs a new HeldPicture.
    release = true;
    changed.notify_all();
  }
};

TEST_F(PictureConcurrencyTest, DetectStatusAndMotionSwitchWaitForThePictureInHand) {
  const int n = StartDevice(7);
  const auto session = static_cast<unsigned char>(n);
  for (const char* what : {"LiveSetDetectStatus", "SetMotionSettingSwitch"}) {
    SCOPED_TRACE(what);
    HeldPicture held;
    const DvrCallbackPair display{&HeldPicture::Callback, &held};
    StartRun(session, &display, nullptr);
    std::thread engineThread([&] { Show(n, Picture()); });
    // The export may start only when the picture is in hand; otherwise it could return before
    // there was anything to wait for.
    held.WaitInside();

    std::atomic<bool> returned{false};
    std::thread hostThread([&] {
      if (std::string(what) == "LiveSetDetectStatus") {
        LiveSetDetectStatus(session, 1, 2);
      } else {
        SetMotionSettingSwitch(session, 0, nullptr, nullptr);
      }
      returned = true;
    });
    // Gives the export time to return too early. A slow thread start can hide such a return but
    // cannot make the test fail.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load()) << "returned while a picture was being handled";
    // This must come before the joins, because both threads are blocked until the callback
    // returns.
    held.Release();
    hostThread.join();
    engineThread.join();
    EXPECT_TRUE(returned.load());
  }
}

// The host flips the picture while another of its threads starts the session
// again: StartRun reads the flip LiveImageFlip writes, and tells the engine a
// flip the host set (the thread-sanitizer build shows an unguarded read).
TEST_F(PictureConcurrencyTest, StartRunReadsTheFlipWhileTheHostChangesIt) {
  const int n = StartDevice(7);
  const auto session = static_cast<unsigned char>(n);
  constexpr int kRounds = 500;
  engine.ClearCalls();
  std::thread flipper([&] {
    // The flip alternates between 1 and 2 and is never 0, so any other value found below was not
    // set by the host.
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(LiveImageFlip(session, 1 + i % 2), 1);
  });
  for (int i = 0; i < kRounds; ++i) StartRun(session, nullptr, nullptr);
  flipper.join();
  int flips = 0;
  for (const EngineCall& call : engine.CallsOf(EngineCall::kControl)) {
    if (call.code != DVR_CONTROL_IMAGE_FLIP) continue;
    ++flips;
    EXPECT_TRUE(call.value == 1 || call.value == 2) << call.value;
  }
  // LiveImageFlip alone makes kRounds controls; StartRun adds more whenever it finds a flip set,
  // so the total is only a lower bound.
  EXPECT_GE(flips, kRounds);
}

}  // namespace
}  // namespace onwatch::testing
