// The wave-out functions over ALSA. The "null" device takes samples like a
// sound card without needing one, so these tests run on any machine; a device
// that does not exist must fail to open cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "platform/tests/wave_out_test_support.h"

namespace dvrplatform::testing {
namespace {

using namespace std::chrono_literals;

// An upper limit for a wait, not a delay: it turns a completion that never arrives into a failure
// instead of a hang.
constexpr auto kPatience = 10s;

class AlsaWaveOut : public WaveOutTest {
 protected:
  void SetUp() override {
    TEST_WaveOutUseFake(FALSE);
    TEST_WaveOutSetAlsaDevice("null");
  }
  // The device name is kept outside the fixture, so it would otherwise carry over into later tests
  // of the same process. It is changed only after the base class has finished its own teardown.
  void TearDown() override {
    WaveOutTest::TearDown();
    TEST_WaveOutSetAlsaDevice(nullptr);
  }
};

TEST_F(AlsaWaveOut, ShortBlockPlaysAndCompletesOnTheWriterThread) {
  const struct {
    const char* what;
    WAVEFORMATEX format;
  } formats[] = {
      {"8 kHz mono 16-bit", PcmFormat(8000, 1, 16)},
      {"44.1 kHz stereo 16-bit", PcmFormat(44100, 2, 16)},
      {"11.025 kHz mono 8-bit", PcmFormat(11025, 1, 8)},
  };
  for (const auto& entry : formats) {
    SCOPED_TRACE(entry.what);
    ASSERT_EQ(Open(entry.format), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutSetVolume(device_, 0x80008000u), MMSYSERR_NOERROR);
    // A twentieth of a second of sound, plus a tail shorter than a frame.
    Buffer buffer(entry.format.nAvgBytesPerSec / 20 + entry.format.nBlockAlign - 1, 0x40);
    ASSERT_EQ(Queue(buffer), MMSYSERR_NOERROR);

    ASSERT_TRUE(log_.WaitForDone(1, kPatience)) << "WOM_DONE never came";
    // The log holds other messages as well, such as WOM_OPEN, so only the completions are checked
    // for header and thread.
    for (const auto& event : log_.Events()) {
      if (event.message == WOM_DONE) {
        EXPECT_EQ(event.header, &buffer.header);
        EXPECT_NE(event.thread, std::this_thread::get_id()) << "WOM_DONE must come from the writer";
      }
    }
    // The mask checks two things at once: the done bit is set and the queued bit is cleared. Other
    // flags, such as the prepared bit, are left out of the comparison.
    EXPECT_EQ(buffer.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(device_, &buffer.header, kHeaderSize), MMSYSERR_NOERROR);
    ASSERT_EQ(Close(), MMSYSERR_NOERROR);
    // Without this, the completion from this round would satisfy WaitForDone(1) in the next one
    // before its buffer had played.
    log_.Clear();
  }
}

TEST_F(AlsaWaveOut, AStreamOfBuffersCompletesInOrderAsBuffersAreReused) {
  // Like a player with a ring of buffers: refill each as soon as it is done.
  constexpr size_t kRing = 4;
  constexpr size_t kBlocks = 60;
  const WAVEFORMATEX format = PcmFormat(8000, 1, 16);
  ASSERT_EQ(Open(format), MMSYSERR_NOERROR);
  // A deque does not move its elements when it grows at the end, so the address of each header
  // stays valid while the device holds it.
  std::deque<Buffer> ring;
  for (size_t i = 0; i < kRing; ++i) ring.emplace_back(320);

  size_t written = 0;
  for (; written < kRing; ++written) ASSERT_EQ(Queue(ring[written]), MMSYSERR_NOERROR);
  while (written < kBlocks) {
    // The count runs over the whole stream, since the log is not cleared. With written at 4 it
    // waits for the first completion and reuses ring[0]; at 5 it waits for the second and reuses
    // ring[1]. The buffer taken is therefore one that is finished, while the other three may still
    // be queued.
    ASSERT_TRUE(log_.WaitForDone(written - kRing + 1, kPatience));
    Buffer& reuse = ring[written % kRing];
    ASSERT_EQ(waveOutUnprepareHeader(device_, &reuse.header, kHeaderSize), MMSYSERR_NOERROR);
    ASSERT_EQ(Queue(reuse), MMSYSERR_NOERROR);
    ++written;
  }
  ASSERT_TRUE(log_.WaitForDone(kBlocks, kPatience));
  auto done = log_.Done();
  ASSERT_EQ(done.size(), kBlocks);
  for (size_t i = 0; i < kBlocks; ++i) EXPECT_EQ(done[i], &ring[i % kRing].header) << "block " << i;
  EXPECT_EQ(Close(), MMSYSERR_NOERROR);
}

TEST_F(AlsaWaveOut, ResetWhileWritingCompletesEachBufferExactlyOnce) {
  const WAVEFORMATEX format = PcmFormat(8000, 2, 16);
  // How far the writer has got when the reset arrives depends on timing, so the race is run many
  // times.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Open(format), MMSYSERR_NOERROR);
    std::deque<Buffer> buffers;
    for (int i = 0; i < 10; ++i) {
      buffers.emplace_back(8192);
      ASSERT_EQ(Queue(buffers.back()), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
    // A completion the writer had begun may still be on its way.
    ASSERT_TRUE(log_.WaitForDone(buffers.size(), kPatience));
    // Counting by header is needed because ten completions could also be one header twice and
    // another not at all. The size of the map catches a missing header, the counts catch a
    // repeated one.
    std::map<WAVEHDR*, int> times;
    for (WAVEHDR* header : log_.Done()) ++times[header];
    EXPECT_EQ(times.size(), buffers.size());
    for (const auto& [header, count] : times) EXPECT_EQ(count, 1);
    for (auto& buffer : buffers) {
      EXPECT_EQ(waveOutUnprepareHeader(device_, &buffer.header, kHeaderSize), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(Close(), MMSYSERR_NOERROR);
    log_.Clear();
  }
}

TEST_F(AlsaWaveOut, AMissingDeviceFailsToOpenAtOnce) {
  TEST_WaveOutSetAlsaDevice("dvr_no_such_sound_device");
  // A value that is not null, so that the check below proves the failed open cleared it.
  device_ = reinterpret_cast<HWAVEOUT>(1);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Open(PcmFormat(8000, 1, 16)), MMSYSERR_NODRIVER);
  // The limit is generous for slow machines, yet low enough to catch an open that keeps waiting
  // for a device that is not there.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_EQ(device_, nullptr);
  EXPECT_TRUE(log_.Events().empty()) << "no callback for a device that never opened";
}

}  // namespace
}  // namespace dvrplatform::testing
