// The wave-out functions over the fake device: the queue, completion in
// order, reset, the refusals while buffers are queued, volume, and the record
// the fake keeps of it all.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "platform/tests/wave_out_test_support.h"

namespace dvrplatform::testing {
namespace {

// The fake plays nothing by itself: buffers stay queued until a test completes or resets them,
// which makes the order of events repeatable. Its settings and its record live outside the
// fixture, so they are set up before each test and the settings are put back afterwards.
class FakeWaveOut : public WaveOutTest {
 protected:
  void SetUp() override {
    TEST_WaveOutUseFake(TRUE);
    TEST_WaveOutFakeFailOpen(FALSE);
    // Empties the record, so tests can expect exact counts such as one open or three writes.
    TEST_WaveOutFakeClear();
  }
  void TearDown() override {
    // The base class goes first, while the fake is still the selected device.
    WaveOutTest::TearDown();
    TEST_WaveOutFakeFailOpen(FALSE);
    TEST_WaveOutUseFake(FALSE);
  }

  // Returns a snapshot. Later calls do not change it, so a test has to ask again after each step
  // it wants to check.
  DvrFakeWaveState State() {
    DvrFakeWaveState state{};
    TEST_WaveOutFakeState(&state);
    return state;
  }
};

TEST_F(FakeWaveOut, BuffersCompleteInOrderOnlyWhenTheTestSaysSo) {
  const WAVEFORMATEX format = PcmFormat(8000, 1, 16);
  ASSERT_EQ(Open(format), MMSYSERR_NOERROR);
  ASSERT_NE(device_, nullptr);
  // The headers sit in a fixed array, so the addresses given to the device stay valid and can be
  // compared with those in the log.
  std::array<Buffer, 3> buffers{Buffer(100), Buffer(200), Buffer(300)};
  for (auto& buffer : buffers) ASSERT_EQ(Queue(buffer), MMSYSERR_NOERROR);

  DvrFakeWaveState state = State();
  EXPECT_EQ(state.opens, 1u);
  EXPECT_TRUE(state.isOpen);
  EXPECT_EQ(state.writes, 3u);
  EXPECT_EQ(state.queued, 3u);
  // 100 + 200 + 300, the lengths of the three buffers.
  EXPECT_EQ(state.bytesWritten, 600u);
  EXPECT_EQ(state.format.nSamplesPerSec, 8000u);
  EXPECT_EQ(state.format.wBitsPerSample, 16);
  EXPECT_TRUE(log_.Done().empty()) << "nothing plays until the test completes it";

  // Queued buffers hold the device open and their headers prepared.
  EXPECT_EQ(waveOutUnprepareHeader(device_, &buffers[0].header, kHeaderSize), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(device_), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutWrite(device_, &buffers[0].header, kHeaderSize), WAVERR_STILLPLAYING);
  // The three refused calls must not have changed the header: it is still queued.
  EXPECT_TRUE(buffers[0].header.dwFlags & WHDR_INQUEUE);

  // Finishes the two oldest buffers. The log is read straight afterwards without waiting, because
  // the callbacks have run by the time this call returns.
  EXPECT_EQ(TEST_WaveOutFakeComplete(2), 2u);
  auto done = log_.Done();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0], &buffers[0].header);
  EXPECT_EQ(done[1], &buffers[1].header);
  EXPECT_EQ(buffers[0].header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(State().queued, 1u);
  // A finished header can be released while another buffer is still queued on the same device.
  EXPECT_EQ(waveOutUnprepareHeader(device_, &buffers[0].header, kHeaderSize), MMSYSERR_NOERROR);
  EXPECT_EQ(buffers[0].header.dwFlags & WHDR_PREPARED, 0u);
  // Unpreparing cleared the prepared bit, so the header has to be prepared again before it can be
  // written.
  EXPECT_EQ(waveOutWrite(device_, &buffers[0].header, kHeaderSize), WAVERR_UNPREPARED);

  // The return value is the number really completed, not the number asked for.
  EXPECT_EQ(TEST_WaveOutFakeComplete(5), 1u) << "only one buffer was left";
  EXPECT_EQ(log_.Done().back(), &buffers[2].header);
  // Keeps the old handle value for the write after the close at the end of the test.
  HWAVEOUT closed = device_;
  ASSERT_EQ(Close(), MMSYSERR_NOERROR);
  state = State();
  EXPECT_EQ(state.closes, 1u);
  EXPECT_FALSE(state.isOpen);
  auto events = log_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().message, static_cast<UINT>(WOM_OPEN));
  EXPECT_EQ(events.back().message, static_cast<UINT>(WOM_CLOSE));
  // This header is finished and still prepared, so the closed handle is the only thing wrong with
  // the call.
  EXPECT_EQ(waveOutWrite(closed, &buffers[1].header, kHeaderSize), MMSYSERR_INVALHANDLE);
}

TEST_F(FakeWaveOut, ResetCompletesEveryQueuedBufferBeforeItReturns) {
  ASSERT_EQ(Open(PcmFormat(8000, 1, 8)), MMSYSERR_NOERROR);
  std::array<Buffer, 4> buffers{Buffer(10), Buffer(10), Buffer(10), Buffer(10)};
  for (auto& buffer : buffers) ASSERT_EQ(Queue(buffer), MMSYSERR_NOERROR);
  // One buffer is finished before the reset, so the four completions below also show that the
  // reset does not report that buffer a second time.
  ASSERT_EQ(TEST_WaveOutFakeComplete(1), 1u);

  ASSERT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
  // Read without waiting: the reset itself must have delivered the three remaining completions,
  // oldest first.
  auto done = log_.Done();
  ASSERT_EQ(done.size(), 4u);
  for (size_t i = 0; i < buffers.size(); ++i) EXPECT_EQ(done[i], &buffers[i].header);
  // With the fake, callbacks run on the thread that makes the call, unlike the ALSA device with
  // its writer thread.
  for (const auto& event : log_.Events()) EXPECT_EQ(event.thread, std::this_thread::get_id());
  DvrFakeWaveState state = State();
  EXPECT_EQ(state.resets, 1u);
  EXPECT_EQ(state.queued, 0u);
  EXPECT_EQ(TEST_WaveOutFakeComplete(1), 0u);
  for (auto& buffer : buffers) {
    EXPECT_EQ(waveOutUnprepareHeader(device_, &buffer.header, kHeaderSize), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(Close(), MMSYSERR_NOERROR);
}

TEST_F(FakeWaveOut, VolumeStartsFullAndIsRecorded) {
  ASSERT_EQ(Open(PcmFormat(8000, 2, 16)), MMSYSERR_NOERROR);
  // Starts at zero, so reading full volume proves that the call wrote the value.
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(device_, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  // Different halves, a quarter on the left (0x4000) and a half on the right (0x8000), so swapped
  // channels would be noticed.
  ASSERT_EQ(waveOutSetVolume(device_, 0x80004000u), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutGetVolume(device_, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x80004000u);
  DvrFakeWaveState state = State();
  // Only the explicit call is counted; the full volume a device starts with is not recorded as a
  // set.
  EXPECT_EQ(state.volumeSets, 1u);
  EXPECT_EQ(state.volume, 0x80004000u);
  EXPECT_EQ(waveOutGetVolume(device_, nullptr), MMSYSERR_INVALPARAM);
}

TEST_F(FakeWaveOut, FailingOpenGivesNoDevice) {
  TEST_WaveOutFakeFailOpen(TRUE);
  // Not null on purpose, so the check below shows that the failed open overwrote it.
  device_ = reinterpret_cast<HWAVEOUT>(1);
  EXPECT_EQ(Open(PcmFormat(8000, 1, 16)), MMSYSERR_NODRIVER);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(State().opens, 0u);
  EXPECT_FALSE(State().isOpen);
  EXPECT_TRUE(log_.Events().empty());

  // The same format opens once the failure is switched off, so the refused attempt left nothing
  // behind that blocks the device.
  TEST_WaveOutFakeFailOpen(FALSE);
  EXPECT_EQ(Open(PcmFormat(8000, 1, 16)), MMSYSERR_NOERROR);
  EXPECT_EQ(State().opens, 1u);
}

TEST_F(FakeWaveOut, BadOpenArgumentsAreRefused) {
  // Starts each case from a valid format and lets it break one thing. Cases that change the frame
  // size also correct nBlockAlign, 3 channels * 2 bytes = 6 or one 3-byte sample = 3, so that the
  // block align is not what gets them refused.
  auto withFormat = [](auto change) {
    WAVEFORMATEX format = PcmFormat(8000, 1, 16);
    change(format);
    return format;
  };
  const struct {
    const char* what;
    WAVEFORMATEX format;
  } badFormats[] = {
      {"not PCM", withFormat([](auto& f) { f.wFormatTag = 3; })},
      {"no channels", withFormat([](auto& f) { f.nChannels = 0; })},
      {"three channels", withFormat([](auto& f) { f.nChannels = 3; f.nBlockAlign = 6; })},
      {"24-bit samples", withFormat([](auto& f) { f.wBitsPerSample = 24; f.nBlockAlign = 3; })},
      {"no sample rate", withFormat([](auto& f) { f.nSamplesPerSec = 0; })},
      {"block align not one frame", withFormat([](auto& f) { f.nBlockAlign = 1; })},
  };
  for (const auto& bad : badFormats) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(Open(bad.format), WAVERR_BADFORMAT);
    EXPECT_EQ(device_, nullptr);
  }

  const WAVEFORMATEX good = PcmFormat(8000, 1, 16);
  constexpr DWORD kCallbackWindow = 0x00010000;
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutOpen(&device_, WAVE_MAPPER, nullptr, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  // WAVE_MAPPER and 0 are accepted in this test; 5 names no device.
  EXPECT_EQ(waveOutOpen(&device_, 5, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  // Asks for a function callback but passes none. The next call passes a value but asks for a
  // window callback, which is not supported.
  EXPECT_EQ(waveOutOpen(&device_, WAVE_MAPPER, &good, 0, 0, CALLBACK_FUNCTION),
            MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutOpen(&device_, WAVE_MAPPER, &good, 1234, 0, kCallbackWindow),
            MMSYSERR_INVALPARAM);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(State().opens, 0u);

  // Without a callback the device works the same, silently.
  ASSERT_EQ(waveOutOpen(&device_, 0, &good, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  Buffer buffer(64);
  ASSERT_EQ(Queue(buffer), MMSYSERR_NOERROR);
  EXPECT_EQ(TEST_WaveOutFakeComplete(1), 1u);
  EXPECT_TRUE(buffer.header.dwFlags & WHDR_DONE);
}

TEST_F(FakeWaveOut, AnyValueThatIsNotAnOpenDeviceIsRefused) {
  // Opening, closing and opening again leaves a stale handle beside a live device. A refusal below
  // therefore cannot come merely from there being no open device, and the stale value must not
  // reach the new one.
  ASSERT_EQ(Open(PcmFormat(8000, 1, 16)), MMSYSERR_NOERROR);
  HWAVEOUT closed = device_;
  ASSERT_EQ(Close(), MMSYSERR_NOERROR);
  ASSERT_EQ(Open(PcmFormat(8000, 1, 16)), MMSYSERR_NOERROR);
  ASSERT_NE(device_, closed) << "handles are not reused";

  int onStack = 0;
  const HWAVEOUT notDevices[] = {closed, nullptr, reinterpret_cast<HWAVEOUT>(1),
                                 reinterpret_cast<HWAVEOUT>(&onStack)};
  // This header is never prepared. Writing it must still report the bad handle, which shows that
  // the handle is checked before the header.
  Buffer buffer(64);
  DWORD volume = 0;
  for (HWAVEOUT value : notDevices) {
    SCOPED_TRACE(::testing::Message() << "value " << value);
    EXPECT_EQ(waveOutPrepareHeader(value, &buffer.header, kHeaderSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutUnprepareHeader(value, &buffer.header, kHeaderSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(value, &buffer.header, kHeaderSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(value), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutSetVolume(value, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetVolume(value, &volume), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(value), MMSYSERR_INVALHANDLE);
  }

  // Headers are checked too: none, too small, or data missing.
  EXPECT_EQ(waveOutPrepareHeader(device_, nullptr, kHeaderSize), MMSYSERR_INVALPARAM);
  // One byte short is enough for the header to be refused.
  EXPECT_EQ(waveOutPrepareHeader(device_, &buffer.header, kHeaderSize - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutWrite(device_, nullptr, kHeaderSize), MMSYSERR_INVALPARAM);
  WAVEHDR noData{};
  // The rest of the header is zero, so it claims 16 bytes while its data pointer is null.
  noData.dwBufferLength = 16;
  EXPECT_EQ(waveOutPrepareHeader(device_, &noData, kHeaderSize), MMSYSERR_INVALPARAM);
  // None of the refused writes reached the device.
  EXPECT_EQ(State().writes, 0u);
}

}  // namespace
}  // namespace dvrplatform::testing
