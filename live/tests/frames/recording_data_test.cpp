// Recording data: what reaches the recorder module, with which recording
// state, what is dropped, the bits information and the no-signal notice.
#include <gtest/gtest.h>

#include <cstring>

#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

// Sends bits records to the library and compares what the recorder module receives. Bits builds a
// record around the fixture's data, DeliverBits delivers it from an engine thread, and
// TakeHandOffs empties the recorder's list, so that a check sees only what came since the last
// one. Steps within a test depend on their order, because the session keeps its recording state
// between records.
class RecordingDataTest : public PictureTest {
 protected:
  DvrLiveBits Bits(uint8_t kind, uint8_t stateA = 0, uint8_t stateB = 0) {
    DvrLiveBits bits{};
    bits.recordingData = data;
    bits.dataKind = kind;
    bits.recordingStateA = stateA;
    bits.recordingStateB = stateB;
    // Signal is present by default, so that only the test that clears it causes the no-signal
    // notice.
    bits.signalPresent = 1;
    return bits;
  }
  // A member, so that its address stays valid for the comparison with the hand-off's pointer.
  char data[64] = "recording data";
};

TEST_F(RecordingDataTest, KindsWithoutStateWaitForTheFirstStateAfterStartRun) {
  const int n = StartDevice(17);
  struct Step {
    DvrLiveBits bits;
    bool handedOver;
    uint8_t stateA, stateB;
  };
  // Kinds 1 and 2 bring a state that the session keeps; 3, 6 and 7 go out with the kept one. Kind
  // 3 carries 0x99 but arrives with 0x11 and 0x22, and the last kind 6 with the 5 and 6 of kind 2.
  const Step steps[] = {
      {Bits(3), false, 0, 0},           {Bits(6), false, 0, 0},          {Bits(7), false, 0, 0},
      {Bits(1, 0x11, 0x22), true, 0x11, 0x22},
      {Bits(3, 0x99, 0x99), true, 0x11, 0x22},  // kept state, not its own
      {Bits(7), true, 0x11, 0x22},
      {Bits(2, 5, 6), true, 5, 6},
      {Bits(6), true, 5, 6},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(DeliverBits(n, step.bits));
    const std::vector<HandOff> handOffs = TakeHandOffs();
    ASSERT_EQ(handOffs.size(), step.handedOver ? 1u : 0u) << "kind " << int(step.bits.dataKind);
    if (!step.handedOver) continue;
    EXPECT_EQ(handOffs[0].session, n);
    EXPECT_EQ(handOffs[0].recordingData, data);
    EXPECT_EQ(handOffs[0].dataKind, step.bits.dataKind);
    EXPECT_EQ(handOffs[0].stateA, step.stateA);
    EXPECT_EQ(handOffs[0].stateB, step.stateB);
  }
  // The flag is 1 until the first record is handed over.
  EXPECT_EQ(Record(n).firstFrame, 0);

  // StartRun again starts over.
  StartRun(static_cast<unsigned char>(n), nullptr, nullptr);
  ASSERT_TRUE(DeliverBits(n, Bits(3)));
  // The state 5 and 6 from before no longer counts, so kind 3 is dropped as at the beginning.
  EXPECT_TRUE(TakeHandOffs().empty());
}

TEST_F(RecordingDataTest, DataThatIsNotHandedOver) {
  const int n = StartDevice(17);
  DvrLiveBits empty = Bits(1);
  empty.recordingData = nullptr;
  ASSERT_TRUE(DeliverBits(n, empty));
  // Test mode 1 holds back even a complete record of kind 1.
  EXPECT_EQ(SetTestMode(1), 1);
  ASSERT_TRUE(DeliverBits(n, Bits(1)));
  EXPECT_EQ(SetTestMode(0), 0);
  EXPECT_TRUE(TakeHandOffs().empty());
  EXPECT_EQ(Record(n).firstFrame, 1) << "nothing reached the recorder";

  // A session that is logged in but not started, and records that are none.
  engine.SetDevice("10.60.9.8", DeviceOfType(17));
  DvrLoginParams block = HostBlock("10.60.9.8");
  const int idle = Login(0, nullptr, &block, nullptr, 0);
  ASSERT_GT(idle, 0);
  // True means only that the callback was called, not that the data was recorded.
  ASSERT_TRUE(DeliverBits(idle, Bits(1)));
  engine.Deliver(n, [](const DvrLiveCallbacks& callbacks) { callbacks.getBits(1, 0, 0); });
  const DvrLiveBits bits = Bits(1);
  EXPECT_EQ(QIV_GetBits(17, reinterpret_cast<long>(&bits), 0), 0);
  EXPECT_TRUE(TakeHandOffs().empty());

  // The same session still hands over a good record, so the drops above came from the records and
  // the mode.
  ASSERT_TRUE(DeliverBits(n, Bits(1)));
  EXPECT_EQ(TakeHandOffs().size(), 1u);
}

TEST_F(RecordingDataTest, BitsInformationAndTheNoSignalNotice) {
  const int n = StartDevice(17);
  // Discards the messages posted by login and start.
  window.Take();
  DvrLiveBits bits = Bits(1);
  bits.infoByte1 = 1;
  bits.infoByte2 = 2;
  bits.infoByte3 = 3;
  bits.infoByte4 = 4;
  std::strcpy(bits.infoText, "text");
  bits.signalPresent = 0;
  ASSERT_TRUE(DeliverBits(n, bits));
  // A reference into the session's record, so the checks further down see the later deliveries
  // without fetching it again.
  const DvrBitsInfo& info = Record(n).bitsInfo;
  EXPECT_EQ(Text(info.sessionName), "Live1");
  EXPECT_EQ(Text(info.infoText), "text");
  EXPECT_EQ(info.infoByte1, 1);
  EXPECT_EQ(info.infoByte2, 2);
  EXPECT_EQ(info.infoByte3, 3);
  EXPECT_EQ(info.infoByte4, 4);

  // An empty text clears all 32 bytes; a text without terminator is cut.
  std::memset(bits.infoText, 0, sizeof bits.infoText);
  ASSERT_TRUE(DeliverBits(n, bits));
  for (char c : info.infoText) EXPECT_EQ(c, 0);
  std::memset(bits.infoText, 'T', sizeof bits.infoText);
  ASSERT_TRUE(DeliverBits(n, bits));
  // 31 characters are kept and the last of the 32 bytes is the terminator.
  EXPECT_EQ(Text(info.infoText), std::string(31, 'T'));

  // Three pieces without signal: one notice for the life of the session.
  const std::vector<Posted> notices = MessagesWithId(ONWATCH_MSG_NO_SIGNAL);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].wParam, static_cast<WPARAM>(n));
  EXPECT_EQ(notices[0].lParam, 0);
  EXPECT_EQ(TakeHandOffs().size(), 3u) << "data without signal is still recorded";
}

}  // namespace
}  // namespace onwatch::testing
