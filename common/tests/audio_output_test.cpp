// The audio output object over the platform's fake wave-out device (buffers
// complete only when the test says so), and over ALSA's null device for the
// races between playing, the writer thread's completions and closing.
#include "common/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/tests/allocation_counter.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"

namespace dvr::testing {
namespace {

using Clock = std::chrono::steady_clock;

DvrWaveFormat Pcm16(uint32_t rate, uint16_t channels = 1) {
  DvrWaveFormat format{};
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.blockAlign = static_cast<uint16_t>(2 * channels);
  format.avgBytesPerSec = rate * format.blockAlign;
  format.bitsPerSample = 16;
  return format;
}

DvrFakeWaveState FakeState() {
  DvrFakeWaveState state{};
  TEST_WaveOutFakeState(&state);
  return state;
}

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_WaveOutUseFake(TRUE);
    TEST_WaveOutFakeFailOpen(FALSE);
    TEST_WaveOutFakeClear();
    output_ = AudioOutput::Create();
    ASSERT_TRUE(output_->AllocateBuffers());
  }
  void TearDown() override {
    output_.reset();
    EXPECT_FALSE(FakeState().isOpen);
    TEST_WaveOutUseFake(FALSE);
  }

  int Play(size_t bytes, const DvrWaveFormat& format = Pcm16(8000)) {
    block_.assign(bytes, 0x40);
    return output_->Play(format, block_);
  }

  std::unique_ptr<AudioOutput> output_;
  std::vector<uint8_t> block_;
};

TEST_F(AudioOutputTest, TenBlocksQueueAndAnEleventhWaitsTenMillisecondsAndIsDropped) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Play(1000), 1) << i;
  EXPECT_EQ(FakeState().queued, 10u);
  EXPECT_EQ(output_->QueueDepth(), 9);

  const auto began = Clock::now();
  EXPECT_EQ(Play(1000), 0);
  const auto waited = Clock::now() - began;
  EXPECT_GE(waited, std::chrono::milliseconds(10));
  EXPECT_LT(waited, std::chrono::seconds(1));
  EXPECT_EQ(FakeState().writes, 10u);

  // One buffer played: the next block takes its place.
  ASSERT_EQ(TEST_WaveOutFakeComplete(1), 1u);
  EXPECT_EQ(Play(1000), 1);
  EXPECT_EQ(FakeState().writes, 11u);
  EXPECT_EQ(FakeState().queued, 10u);
}

TEST_F(AudioOutputTest, QueueDepthCountsTheBuffersStillPlaying) {
  for (int i = 0; i < 4; ++i) Play(100);
  EXPECT_EQ(output_->QueueDepth(), 3);  // measured before the fourth was queued
  TEST_WaveOutFakeComplete(10);
  Play(100);
  EXPECT_EQ(output_->QueueDepth(), 0);
  EXPECT_EQ(FakeState().bytesWritten, 500u);
}

TEST_F(AudioOutputTest, ABlockInANewFormatClosesAndReopensTheDeviceFirst) {
  ASSERT_EQ(Play(1000, Pcm16(8000)), 1);
  ASSERT_EQ(Play(1000, Pcm16(8000)), 1);
  EXPECT_EQ(FakeState().opens, 1u);

  // The trailing four bytes of the format do not count.
  DvrWaveFormat same = Pcm16(8000);
  same.extra[0] = 7;
  ASSERT_EQ(Play(1000, same), 1);
  EXPECT_EQ(FakeState().opens, 1u);

  ASSERT_EQ(Play(1000, Pcm16(16000)), 1);
  const DvrFakeWaveState state = FakeState();
  EXPECT_EQ(state.resets, 1u);
  EXPECT_EQ(state.closes, 1u);
  EXPECT_EQ(state.opens, 2u);
  EXPECT_EQ(state.format.nSamplesPerSec, 16000u);
  // The old device's blocks were completed by the reset; only the new one
  // is queued, and all ten buffers are free for the new device.
  EXPECT_EQ(state.queued, 1u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Play(1000, Pcm16(16000)), 1) << i;
}

TEST_F(AudioOutputTest, NothingIsAllocatedWhilePlaying) {
  // The counter sees allocations at all (kept through a volatile so that the
  // compiler cannot leave the pair out).
  static void* volatile sink = nullptr;
  const size_t counted = AllocationsOnThisThread();
  sink = ::operator new(16);
  ::operator delete(sink);
  ASSERT_EQ(AllocationsOnThisThread(), counted + 1);

  // The first block opens the device, which may allocate; playing may not.
  ASSERT_EQ(Play(100), 1);
  for (int round = 0; round < 200; ++round) {
    const size_t bytes = round % 7 == 0 ? 20000 : 100 + round;  // some blocks need several buffers
    block_.assign(bytes, 0x40);
    const size_t before = AllocationsOnThisThread();
    const int queued = output_->Play(Pcm16(8000), block_);
    const size_t allocated = AllocationsOnThisThread() - before;
    ASSERT_EQ(queued, 1) << round;
    ASSERT_EQ(allocated, 0u) << "round " << round;
    TEST_WaveOutFakeComplete(round % 3 == 0 ? 10 : 1);
  }
}

TEST_F(AudioOutputTest, LongBlocksAreSplitOverBuffersAndQueuedWholeOrNotAtAll) {
  ASSERT_EQ(Play(20000), 1);
  DvrFakeWaveState state = FakeState();
  EXPECT_EQ(state.writes, 3u);
  EXPECT_EQ(state.bytesWritten, 20000u);

  for (int i = 0; i < 5; ++i) ASSERT_EQ(Play(100), 1);
  // Two buffers left: a block that needs three is dropped whole.
  EXPECT_EQ(Play(3 * AudioOutput::kBufferSize), 0);
  EXPECT_EQ(FakeState().writes, 8u);
  EXPECT_EQ(Play(2 * AudioOutput::kBufferSize), 1);
  EXPECT_EQ(FakeState().writes, 10u);

  // A block longer than the whole ring plays its first ten buffers' worth.
  TEST_WaveOutFakeComplete(10);
  TEST_WaveOutFakeClear();
  EXPECT_EQ(Play(11 * AudioOutput::kBufferSize), 1);
  state = FakeState();
  EXPECT_EQ(state.writes, 10u);
  EXPECT_EQ(state.bytesWritten, 10u * AudioOutput::kBufferSize);
}

TEST_F(AudioOutputTest, DeviceThatCannotOpenDropsBlocksAndLosesNoBuffer) {
  TEST_WaveOutFakeFailOpen(TRUE);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Play(100), 0);
  EXPECT_FALSE(output_->IsOpen());
  EXPECT_EQ(FakeState().writes, 0u);

  // A later block opens the device and finds all ten buffers free.
  TEST_WaveOutFakeFailOpen(FALSE);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Play(100), 1) << i;
  EXPECT_TRUE(output_->IsOpen());
}

TEST_F(AudioOutputTest, VolumeGoesToTheDeviceAtOpenAndOnlyWithVolumeControlAfter) {
  output_->SetVolume(0x80008000u);
  ASSERT_EQ(Play(100), 1);
  EXPECT_EQ(FakeState().volume, 0x80008000u);
  const UINT setsAtOpen = FakeState().volumeSets;

  output_->SetVolume(0x40004000u);
  output_->ApplyVolume();
  EXPECT_EQ(FakeState().volumeSets, setsAtOpen);
  EXPECT_EQ(FakeState().volume, 0x80008000u);

  output_->SetVolumeControl(true);
  output_->ApplyVolume();
  EXPECT_EQ(FakeState().volumeSets, setsAtOpen + 1);
  EXPECT_EQ(FakeState().volume, 0x40004000u);
  EXPECT_EQ(output_->Volume(), 0x40004000u);
}

TEST_F(AudioOutputTest, CloseCompletesWhatIsQueuedAndAllowsReopening) {
  for (int i = 0; i < 6; ++i) Play(100);
  output_->Close();
  output_->Close();  // closing a closed object does nothing
  DvrFakeWaveState state = FakeState();
  EXPECT_FALSE(state.isOpen);
  EXPECT_EQ(state.closes, 1u);
  EXPECT_EQ(state.queued, 0u);
  EXPECT_FALSE(output_->IsOpen());
  // Reopened by the next block, with every buffer free again.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Play(100), 1) << i;
  EXPECT_EQ(FakeState().opens, 2u);
}

TEST(AudioOutputBuffersTest, NoBuffersMeansNoDeviceAndEveryBlockDropped) {
  TEST_WaveOutUseFake(TRUE);
  TEST_WaveOutFakeClear();
  auto output = AudioOutput::Create();
  EXPECT_EQ(output->Volume(), 0u);
  EXPECT_FALSE(output->VolumeControl());
  const std::vector<uint8_t> block(100);
  EXPECT_EQ(output->Play(Pcm16(8000), block), 0);
  EXPECT_EQ(FakeState().opens, 0u);
  TEST_WaveOutUseFake(FALSE);
}

TEST_F(AudioOutputTest, CompletionsFromAnotherThreadWhilePlaying) {
  std::atomic<bool> done{false};
  std::thread device([&] {
    while (!done.load()) {
      TEST_WaveOutFakeComplete(1);
      std::this_thread::yield();
    }
  });
  int queued = 0;
  for (int i = 0; i < 3000; ++i) {
    queued += Play(64 + i % 200);
    ASSERT_LE(FakeState().queued, 10u);
  }
  done = true;
  device.join();
  EXPECT_EQ(FakeState().writes, static_cast<UINT>(queued));
  EXPECT_GT(queued, 0);
}

// Through ALSA's null device the writer thread completes buffers on its own
// schedule; the object is closed and destroyed while it does.
TEST(AudioOutputAlsaTest, ClosingWhileTheWriterThreadCompletesBuffers) {
  TEST_WaveOutUseFake(FALSE);
  TEST_WaveOutSetAlsaDevice("null");
  const std::vector<uint8_t> block(800, 0x40);  // 50 ms at 8 kHz mono 16-bit
  for (int round = 0; round < 10; ++round) {
    auto output = AudioOutput::Create();
    ASSERT_TRUE(output->AllocateBuffers());
    int queued = 0;
    for (int i = 0; i < 12; ++i) queued += output->Play(Pcm16(8000), block);
    EXPECT_GE(queued, 10) << round;
    if (round % 2) output->Close();
  }
  TEST_WaveOutSetAlsaDevice(nullptr);
}

}  // namespace
}  // namespace dvr::testing
