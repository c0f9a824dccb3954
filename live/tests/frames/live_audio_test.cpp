// Live audio through the audio output object: the fake wave-out device for
// queueing, format changes and volume, and ALSA's "null" device for the real
// path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "live/src/state/library_state.h"
#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

// Plays audio packets through the library's raw audio callback and checks what reached the
// wave-out device. The fixture switches the fake device on before the library starts; Play hands
// over one packet from an engine thread and returns the callback's answer, and Device takes a
// snapshot of the fake's counters, format and volume. The last test switches to ALSA and counts
// the callback's answers instead.
DvrWaveFormat Pcm16(uint32_t rate, uint16_t channels = 1) {
  DvrWaveFormat format{};
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.blockAlign = static_cast<uint16_t>(channels * 2);
  format.avgBytesPerSec = rate * format.blockAlign;
  format.bitsPerSample = 16;
  return format;
}

class LiveAudioTest : public PictureTest {
 protected:
  // The fake is switched on and emptied before the base class starts the library, so that no open
  // can reach a real device and the counters begin at zero.
  void SetUp() override {
    TEST_WaveOutUseFake(TRUE);
    TEST_WaveOutFakeClear();
    PictureTest::SetUp();
  }
  // The base teardown runs first, so that device calls it causes are cleared as well and do not
  // count in the next test.
  void TearDown() override {
    PictureTest::TearDown();
    TEST_WaveOutFakeClear();
  }

  // Delivers a packet of length bytes from an engine thread; its result.
  int Play(int n, DvrWaveFormat format, uint16_t length, uint8_t* queueDepth = nullptr) {
    std::vector<uint8_t> samples(length, 0x10);
    DvrLiveAudioPacket packet{};
    packet.samples = samples.data();
    packet.length = length;
    packet.format = format;
    // A depth of 0xEE is expected nowhere, so a callback that leaves the field unwritten shows up.
    packet.queueDepth = 0xEE;
    int result = -1;
    // The lambda works on locals by reference and result is read right afterwards, so the delivery
    // must be over when this call returns.
    EXPECT_TRUE(engine.DeliverOnEngineThread(n, [&](const DvrLiveCallbacks& callbacks) {
      result = callbacks.getRawAudio(static_cast<unsigned char>(n), reinterpret_cast<long>(&packet), 0);
    }));
    if (queueDepth != nullptr) *queueDepth = packet.queueDepth;
    return result;
  }
  DvrFakeWaveState Device() {
    DvrFakeWaveState state{};
    TEST_WaveOutFakeState(&state);
    return state;
  }
};

TEST_F(LiveAudioTest, ASessionNotYetStartedDoesNotWantItsAudio) {
  engine.SetDevice("10.60.9.7", DeviceOfType(7));
  DvrLoginParams block = HostBlock("10.60.9.7");
  const int n = Login(0, nullptr, &block, nullptr, 0);
  ASSERT_GT(n, 0);
  // The answer is 1, as for a block that was played, so only the device's counters show that
  // nothing was opened or written.
  EXPECT_EQ(Play(n, Pcm16(8000), 800), 1);
  EXPECT_EQ(Device().opens, 0u);
  EXPECT_EQ(Device().writes, 0u);
}

TEST_F(LiveAudioTest, BlocksQueueAndReportTheQueueDepth) {
  const int n = StartDevice(7);
  uint8_t depth = 0;
  EXPECT_EQ(Play(n, Pcm16(8000), 800, &depth), 1);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(Play(n, Pcm16(8000), 800, &depth), 1);
  EXPECT_EQ(Play(n, Pcm16(8000), 800, &depth), 1);
  // The depth counts the blocks ahead of the new one: the third block reports 2 while the device
  // itself holds 3.
  EXPECT_EQ(depth, 2) << "two older blocks still playing";
  DvrFakeWaveState device = Device();
  EXPECT_EQ(device.opens, 1u);
  EXPECT_EQ(device.writes, 3u);
  EXPECT_EQ(device.queued, 3u);
  EXPECT_EQ(device.bytesWritten, 2400u);
  EXPECT_EQ(device.format.nSamplesPerSec, 8000u);

  // With all three blocks handed back the queue is empty, so the next block reports 0 again.
  ASSERT_EQ(TEST_WaveOutFakeComplete(3), 3u);
  EXPECT_EQ(Play(n, Pcm16(8000), 800, &depth), 1);
  EXPECT_EQ(depth, 0);
}

TEST_F(LiveAudioTest, ABlockBeyondTenQueuedIsDropped) {
  const int n = StartDevice(7);
  // The fake keeps each block until TEST_WaveOutFakeComplete is called, so these ten occupy every
  // buffer.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Play(n, Pcm16(8000), 800), 1) << i;
  EXPECT_EQ(Play(n, Pcm16(8000), 800), 0) << "no buffer came free within 10 ms";
  // One finished block frees one buffer, which is enough for the next packet to be accepted.
  TEST_WaveOutFakeComplete(1);
  EXPECT_EQ(Play(n, Pcm16(8000), 800), 1);
}

TEST_F(LiveAudioTest, AFormatChangeReopensTheDevice) {
  const int n = StartDevice(7);
  ASSERT_EQ(Play(n, Pcm16(8000), 800), 1);
  DvrWaveFormat same = Pcm16(8000);
  same.extra[0] = 9;  // carried along but not compared
  ASSERT_EQ(Play(n, same, 800), 1);
  EXPECT_EQ(Device().opens, 1u);
  // Both rate and channel count differ now, so the device is closed once and opened a second time.
  ASSERT_EQ(Play(n, Pcm16(16000, 2), 1600), 1);
  const DvrFakeWaveState device = Device();
  EXPECT_EQ(device.opens, 2u);
  EXPECT_EQ(device.closes, 1u);
  EXPECT_EQ(device.format.nSamplesPerSec, 16000u);
  EXPECT_EQ(device.format.nChannels, 2u);
}

TEST_F(LiveAudioTest, TheVolumeReachesTheDeviceOnlyWithVolumeControlOn) {
  const int n = StartDevice(7);
  EXPECT_EQ(SetAudioVolume(32768), 1);
  // 32768 is 0x8000, and it is repeated in the upper and the lower 16 bits.
  EXPECT_EQ(LibraryState::Get().Audio()->Volume(), 0x80008000u) << "both halves";
  SetAudioVolume(0x12345678);
  EXPECT_EQ(LibraryState::Get().Audio()->Volume(), 0x56785678u) << "the low 16 bits";
  SetAudioVolume(32768);
  ASSERT_EQ(Play(n, Pcm16(8000), 800), 1);
  EXPECT_EQ(Device().volume, 0x80008000u) << "the stored volume is applied at the open";
  // The open sets the volume itself, so later checks compare with this count and not with zero.
  const UINT setsAtOpen = Device().volumeSets;

  SetAudioVolume(0x1000);
  EXPECT_EQ(Device().volumeSets, setsAtOpen) << "volume control off: the device keeps its volume";
  EXPECT_EQ(Device().volume, 0x80008000u);
  EXPECT_EQ(SetVolumeCtrl(1), 1);
  SetAudioVolume(0x4000);
  EXPECT_EQ(Device().volumeSets, setsAtOpen + 1);
  EXPECT_EQ(Device().volume, 0x40004000u);
  SetVolumeCtrl(0);
  SetAudioVolume(0xFFFF);
  // With control off again 0xFFFF does not reach the device, which stays at the 0x4000 set while
  // control was on.
  EXPECT_EQ(Device().volume, 0x40004000u);
}

TEST_F(LiveAudioTest, PacketsThatCannotBePlayed) {
  const int n = StartDevice(7);
  DvrLiveAudioPacket packet{};
  packet.format = Pcm16(8000);
  packet.length = 100;  // but no samples
  int result = -1;
  engine.Deliver(n, [&](const DvrLiveCallbacks& callbacks) {
    result = callbacks.getRawAudio(static_cast<unsigned char>(n), reinterpret_cast<long>(&packet), 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(QIV_GetRawAudio(static_cast<unsigned char>(n), 0, 0), 0);
  // The same null packet gives 1 here and 0 above, so the session is looked at before the packet.
  EXPECT_EQ(QIV_GetRawAudio(17, 0, 0), 1) << "no such session: not wanted";
  EXPECT_EQ(Device().writes, 0u);

  TEST_WaveOutFakeFailOpen(TRUE);
  EXPECT_EQ(Play(n, Pcm16(8000), 800), 0) << "the device cannot be opened";
  TEST_WaveOutFakeFailOpen(FALSE);
  // A failed open is not remembered: the next block tries again and is played.
  EXPECT_EQ(Play(n, Pcm16(8000), 800), 1) << "a later block opens it";
}

TEST_F(LiveAudioTest, AToneThroughAlsaNullDevice) {
  // SetUp has switched the fake on, so it is switched off here, before the first block opens a
  // device.
  TEST_WaveOutUseFake(FALSE);
  TEST_WaveOutSetAlsaDevice("null");
  const int n = StartDevice(7);
  // A quarter of a second of 440 Hz in blocks of 50 ms.
  const DvrWaveFormat format = Pcm16(8000);
  // 800 samples at 8000 a second last 100 ms and fill 1600 bytes.
  std::vector<int16_t> tone(800);
  int queued = 0;
  for (int block = 0; block < 5; ++block) {
    for (size_t i = 0; i < tone.size(); ++i) {
      // The time runs on across blocks, so the sine has no jump between them: block 1 starts at
      // sample 800, which is 0.1 s.
      const double t = static_cast<double>(block * tone.size() + i) / format.samplesPerSec;
      tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
    }
    DvrLiveAudioPacket packet{};
    packet.samples = tone.data();
    packet.length = static_cast<uint16_t>(tone.size() * sizeof(int16_t));
    packet.format = format;
    ASSERT_TRUE(engine.DeliverOnEngineThread(n, [&](const DvrLiveCallbacks& callbacks) {
      // Each accepted block adds 1, so five blocks must add up to 5.
      queued += callbacks.getRawAudio(static_cast<unsigned char>(n), reinterpret_cast<long>(&packet), 0);
    }));
    if (block == 0 && !LibraryState::Get().Audio()->IsOpen()) {
      // GTEST_SKIP leaves the test at once, so the device name has to be reset before it.
      TEST_WaveOutSetAlsaDevice(nullptr);
      GTEST_SKIP() << "ALSA's null device is not available";
    }
  }
  EXPECT_EQ(queued, 5);
  LiveDllClose();  // waits until the device has handed every buffer back
  TEST_WaveOutSetAlsaDevice(nullptr);
}

}  // namespace
}  // namespace onwatch::testing
