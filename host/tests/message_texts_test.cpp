// The words dvrview finds for each message of the libraries, and what it
// does for the messages that ask something of it: records read only while
// their session still owns them, download status copies freed, slot events
// answered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "host/src/core/message_texts.h"
#include "dvr/rewindor.h"

namespace dvrview::testing {
namespace {

// Plays the host's part for DescribeMessage: the test decides which sessions exist, and what the
// code asks to have freed or answered is only noted down for checking.
class FakeContext : public MessageContext {
 public:
  const DvrLiveSession* LiveSession(int session) const override {
    auto found = sessions.find(session);
    // A null session means that it has ended, so none of its records may be read.
    return found == sessions.end() ? nullptr : found->second;
  }
  // The pointer is kept and nothing is released, since the tests pass records that live on their
  // own stack.
  void FreeStatusCopy(DvrDownloadStatus* copy) override { freed.push_back(copy); }
  void AnswerSlotEvent(int index, int type) override { answered.push_back({index, type}); }

  // Not owned: the records must outlive every DescribeMessage call made with this context.
  std::map<int, const DvrLiveSession*> sessions;
  std::vector<DvrDownloadStatus*> freed;
  std::vector<std::pair<int, int>> answered;
};

// Builds a message with no window and the fixed time 1234, which must come back as the event's
// postedMs.
MSG Message(UINT id, WPARAM wParam, LPARAM lParam) { return MSG{nullptr, id, wParam, lParam, 1234}; }

// Records travel in a message as their bare address, as the libraries send them.
LPARAM Address(const void* p) { return reinterpret_cast<LPARAM>(p); }

TEST(MessageTextsTest, EveryLiveMessageHasItsKindSessionAndWords) {
  FakeContext context;
  static DvrLiveSession session3{};
  // This flag is what the "next attempt within 30 s" text is read from; the same message with an
  // address that is not the session's record loses that part.
  session3.slowWait = 1;
  // Only session 3 is known here, so the texts of the other sessions must come from the message's
  // own numbers.
  context.sessions[3] = &session3;
  // Where the session number sits depends on the message: in the id for ONWATCH_MSG_SESSION(3), in
  // wParam for the missing signal (5), in lParam for frame information 3 and 4 (7). The address
  // 0x1000 belongs to no session and must never be followed; as picture information it gives
  // session 0. An unknown id falls through to plain numbers: WM_USER + 5 is 1024 + 5 = 1029.
  struct Case {
    MSG message;
    EventKind kind;
    int session;
    const char* text;
  } cases[] = {
      {Message(ONWATCH_MSG_SESSION(3), ONWATCH_SESSION_LOST, Address(&session3)), EventKind::kLost, 3, "session 3: connection lost"},
      {Message(ONWATCH_MSG_SESSION(3), ONWATCH_SESSION_RECONNECTING, Address(&session3)), EventKind::kReconnecting, 3,
       "session 3: reconnecting"},
      {Message(ONWATCH_MSG_SESSION(3), ONWATCH_SESSION_RECONNECT_WAIT, Address(&session3)), EventKind::kReconnectWait, 3,
       "session 3: not connected yet, next attempt within 30 s"},
      // A record that is no longer the session's is not read.
      {Message(ONWATCH_MSG_SESSION(3), ONWATCH_SESSION_RECONNECT_WAIT, 0x1000), EventKind::kReconnectWait, 3,
       "session 3: not connected yet"},
      {Message(ONWATCH_MSG_SESSION(16), ONWATCH_SESSION_RELOGGED, 0), EventKind::kRelogged, 16, "session 16: logged in again"},
      {Message(ONWATCH_MSG_SESSION(1), ONWATCH_SESSION_EXTRA_OPTION, 1), EventKind::kExtraOption, 1,
       "session 1: the device reports its extra option on"},
      {Message(ONWATCH_MSG_ENGINE_WARNING(2), 2, 1), EventKind::kEngineWarning, 2, "session 2: the engine warns (code -4)"},
      {Message(ONWATCH_MSG_ENGINE_WARNING(2), 2, 0), EventKind::kEngineWarning, 2, "session 2: the engine warns (code -3)"},
      {Message(ONWATCH_MSG_NO_SIGNAL, 5, 0), EventKind::kNoSignal, 5, "session 5: the device sends no signal"},
      {Message(ONWATCH_MSG_FRAME_INFO, 3, 7), EventKind::kDvrStatus, 7, "session 7: the DVR reports a problem in its status"},
      {Message(ONWATCH_MSG_FRAME_INFO, 4, 7), EventKind::kPtzState, 7, "session 7: the PTZ state of the channel shown changed"},
      {Message(ONWATCH_MSG_FRAME_INFO, 1, 0x1000), EventKind::kPictureInfo, 0, "picture information of a session that has ended"},
      {Message(WM_USER + 5, 1, 2), EventKind::kOther, 0, "message 1029 (1, 2)"},
  };
  for (const Case& c : cases) {
    const HostEvent event = DescribeMessage(c.message, context);
    EXPECT_EQ(event.kind, c.kind) << c.text;
    EXPECT_EQ(event.session, c.session) << c.text;
    EXPECT_EQ(event.text, c.text);
    EXPECT_EQ(event.postedMs, 1234u);
  }
}

TEST(MessageTextsTest, RecordsAreReadThroughTheSessionThatOwnsThem) {
  FakeContext context;
  static DvrLiveSession session{};
  session.imageInfo.width = 352;
  session.imageInfo.height = 288;
  // SYSTEMTIME has the day of the week between month and day: 5 is Friday, 18 the day. The final 0
  // is the milliseconds.
  session.imageInfo.timeStamp = SYSTEMTIME{2026, 12, 5, 18, 13, 12, 19, 0};
  std::strcpy(session.bitsInfo.infoText, "2026-12-18 13:12:19.040");
  static DvrEventNotice notice{};
  notice.eventTime = SYSTEMTIME{2026, 12, 5, 18, 13, 12, 20, 0};
  // Bit 0 stands for channel 1, so 0x0005 (bits 0 and 2) reads as "channel 1,3".
  notice.channelMask = 0x0005;
  notice.channelMaskPresent = 1;
  // This link makes the notice the session's own; the event text reads its time and channels only
  // through it.
  session.deviceBlock = &notice;
  context.sessions[2] = &session;

  // The message carries no session number, only the address of a record inside the session.
  // Session 2 is found by comparing that address with the records of the known sessions.
  HostEvent picture = DescribeMessage(Message(ONWATCH_MSG_FRAME_INFO, 1, Address(&session.imageInfo)), context);
  EXPECT_EQ(picture.session, 2);
  EXPECT_EQ(picture.text, "session 2: picture 352x288, device time 2026-12-18 13:12:19");
  // Periodic events are the ones a reporter leaves out unless it is verbose.
  EXPECT_TRUE(picture.periodic());
  HostEvent recording = DescribeMessage(Message(ONWATCH_MSG_FRAME_INFO, 2, Address(&session.bitsInfo)), context);
  EXPECT_EQ(recording.text, "session 2: recording data, device time 2026-12-18 13:12:19.040");
  HostEvent event = DescribeMessage(Message(ONWATCH_MSG_EVENT_NOTICE, 2, Address(&notice)), context);
  EXPECT_EQ(event.kind, EventKind::kEventNotice);
  EXPECT_EQ(event.text, "session 2: event at 2026-12-18 13:12:20 on channel 1,3");
  // The session has ended: the notice's memory is not touched.
  context.sessions.clear();
  // The session number is still known from wParam, but without a session to vouch for the address
  // the time and channels are left out.
  EXPECT_EQ(DescribeMessage(Message(ONWATCH_MSG_EVENT_NOTICE, 2, Address(&notice)), context).text, "session 2: event");
}

TEST(MessageTextsTest, PlaybackMessagesFreeTheHostsCopiesAndAnswerSlotEvents) {
  FakeContext context;
  DvrDownloadStatus copy{};
  // The status decides who owns the record: 4 marks a copy handed to the host, 2 a record the
  // player goes on using.
  copy.status = 4;  // a copy the host frees
  copy.devicePercent = 40;
  std::strcpy(copy.filePath, "/rec/a.qiv");
  DvrDownloadStatus live{};
  live.status = 2;  // the player's own record
  live.devicePercent = 10;

  EXPECT_EQ(DescribeMessage(Message(REWINDOR_MSG_DOWNLOAD_STATUS, 17, Address(&copy)), context).text,
            "download: status 4, 40 %, /rec/a.qiv");
  EXPECT_EQ(DescribeMessage(Message(REWINDOR_MSG_DOWNLOAD_STATUS, 17, Address(&live)), context).text,
            "download: status 2, 10 %");
  // One free for two messages: freeing the player's record would be as wrong as leaking the copy.
  ASSERT_EQ(context.freed.size(), 1u);
  EXPECT_EQ(context.freed[0], &copy);

  // A slot event packs two numbers into lParam, the slot in the high 16 bits and the event type in
  // the low 16.
  const HostEvent slotEvent =
      DescribeMessage(Message(REWINDOR_MSG_SLOT, REWINDOR_SLOT_EVENT, (3 << 16) | REWINDOR_EVENT_FILE_ERROR), context);
  EXPECT_EQ(slotEvent.text, "play slot 3: engine event 3");
  ASSERT_EQ(context.answered.size(), 1u);
  // The answer must carry both the slot and the type taken from the packed value.
  EXPECT_EQ(context.answered[0], std::make_pair(3, REWINDOR_EVENT_FILE_ERROR));

  // Here lParam is the slot number itself, with nothing packed into it.
  EXPECT_EQ(DescribeMessage(Message(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END, 4), context).text,
            "play slot 4: reached the end of its file");
  EXPECT_EQ(DescribeMessage(Message(REWINDOR_MSG_DISK_FULL, 17, 0), context).kind, EventKind::kDiskFull);
  // Packed like the slot event: 55 in the high half is the percentage, 2 in the low half the
  // status.
  EXPECT_EQ(DescribeMessage(Message(REWINDOR_MSG_REPAIR, 18, (55 << 16) | 2), context).text, "repair: status 2, 55 %");
}

}  // namespace
}  // namespace dvrview::testing
