// Downloads: starting one (and replacing it), its group path, its status
// texts and who owns each record posted to the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "common/status_text.h"
#include "dvr/platform_testing.h"
#include "playback/src/download_board.h"
#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the one download channel against the fake engine: Start fills a request for
// PlaybackDLStart, Status sends a text into the engine's status callback under the fixed download
// index, and the tests read back engine commands, posted messages and live global blocks. Start
// passes a null window, so posts land in the fixture's window. Taking commands or messages empties
// their log, so a check sees only what came since the last take.
class DownloadTest : public PlaybackTest {
 protected:
  int Start(const char* target, bool show = false, int routeAudio = 0, int32_t volume = 0) {
    RewindorDownloadRequest request{};
    // The zeroed request keeps its last byte as terminator, so an overlong target is cut, not left
    // unterminated.
    std::strncpy(request.targetPath, target, sizeof request.targetPath - 1);
    request.show = show ? 1 : 0;
    return PlaybackDLStart(nullptr, &request, routeAudio, volume);
  }
  int Status(const std::string& text) {
    return engine.Status(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_DOWNLOAD_STATUS, text.c_str());
  }
};

TEST(GroupPath, IsTheTargetWithTheGroupExtension) {
  EXPECT_EQ(rewindor::GroupPathFor("D:\\down\\ch02_0902.qiv"), "D:\\down\\ch02_0902.grp");
  EXPECT_EQ(rewindor::GroupPathFor("/down/ch02_0902.qiv"), "/down/ch02_0902.grp");
  EXPECT_EQ(rewindor::GroupPathFor("/down/ch02"), "/down/ch02.grp");
  // A dot in a directory name is no extension: only one in the last path part is replaced,
  // otherwise .grp is appended.
  EXPECT_EQ(rewindor::GroupPathFor("/down.d/ch02"), "/down.d/ch02.grp");
  EXPECT_EQ(rewindor::GroupPathFor(""), ".grp");
}

TEST_F(DownloadTest, IsFileInDownloadComparesWithTheGroupPath) {
  EXPECT_EQ(PlaybackIsFileInDL(""), 0);  // no download yet
  ASSERT_EQ(Start("D:\\down\\ch02_0902.qiv"), 1);
  // A name matches when it begins the group path, letter case ignored: D:\DOWN\ch02 begins
  // D:\down\ch02_0902.grp, while the .qiv name differs at its extension.
  EXPECT_EQ(PlaybackIsFileInDL("D:\\DOWN\\ch02"), 1);
  EXPECT_EQ(PlaybackIsFileInDL("D:\\down\\ch02_0902.grp"), 1);
  EXPECT_EQ(PlaybackIsFileInDL("D:\\down\\ch02_0902.qiv"), 0);
  EXPECT_EQ(PlaybackIsFileInDL("D:\\down\\ch03"), 0);
  // An empty name begins any path, so the answer depends only on whether there is a download: 0
  // before the start, 1 now.
  EXPECT_EQ(PlaybackIsFileInDL(""), 1);
  EXPECT_EQ(PlaybackIsFileInDL(nullptr), 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("startDownload(D:\\down\\ch02_0902.qiv, 432, 0, 0)"));
}

TEST_F(DownloadTest, NewDownloadStopsAndReplacesTheOneRunning) {
  ASSERT_EQ(Start("/down/a.qiv"), 1);
  PlaybackFast(REWINDOR_DOWNLOAD_INDEX);
  engine.TakeCommands();
  ASSERT_EQ(Start("/down/b.qiv"), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("stopDownload()", "startDownload(/down/b.qiv, 432, 0, 0)"));
  // Starting from 9 proves that the call writes all three zeros, so nothing of the first
  // download's play state carries over.
  uint8_t state = 9, previous = 9, level = 9;
  ASSERT_EQ(PlaybackGetStatus(REWINDOR_DOWNLOAD_INDEX, &state, &previous, &level), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(PlaybackIsFileInDL("/down/b"), 1);
  EXPECT_EQ(PlaybackIsFileInDL("/down/a"), 0);
}

TEST_F(DownloadTest, RefusedStartLeavesNoDownload) {
  engine.SetDownloadStartAnswer(-4);
  // The engine's refusal comes back unchanged, and the audio index stays 0 although audio was
  // asked for; a null request gives 0 instead.
  EXPECT_EQ(Start("/down/a.qiv", true, 1), -4);
  EXPECT_EQ(PlaybackGetStatus(REWINDOR_DOWNLOAD_INDEX, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(PlaybackIsFileInDL(""), 0);
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
  EXPECT_EQ(PlaybackDLStart(nullptr, nullptr, 0, 0), 0);
}

TEST_F(DownloadTest, ShownDownloadIsShownWithoutAudioOrTakesIt) {
  // Only the low 16 bits of the volume count, and they fill both halves: 0x00050123 loses its
  // 0x0005 and becomes 0x01230123.
  ASSERT_EQ(Start("/down/a.qiv", true, 0, 0x00050123), 1);
  EXPECT_THAT(engine.TakeCommands(),
              ElementsAre("startDownload(/down/a.qiv, 432, 0, 0)", "downloadSwitchDisplay(2, 0, 0, 0)"));
  EXPECT_EQ(rewindor::testing::AudioVolume(), 0x01230123u);
  EXPECT_EQ(PlaybackbHasAudio(REWINDOR_DOWNLOAD_INDEX), 1);

  // With audio routed, no separate downloadSwitchDisplay follows the start; the audio index moves
  // to the download instead.
  ASSERT_EQ(Start("/down/b.qiv", true, 1), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("stopDownload()", "startDownload(/down/b.qiv, 432, 0, 0)"));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), REWINDOR_DOWNLOAD_INDEX);

  ASSERT_EQ(Start("/down/c.qiv", false, 1), 1);  // not shown: the audio is not routed
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
}

// The engine may hand over the first picture before the start returns: a
// download started shown shows it, one started hidden does not.
TEST_F(DownloadTest, AFirstPictureBeforeTheStartReturnsFollowsTheShowFlag) {
  const RewindorEngineFrame first = PictureFrame();
  engine.StreamWhileOpen([&](const FakeEngine& stream, int slot, const std::string&, int tick) {
    if (tick == 0) stream.Frame(slot, first);
  });
  engine.FirstCallBeforeOpenReturns();
  // The shown download runs first and is then replaced, so the hidden one must follow its own flag
  // and not the one left by its predecessor.
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "shown" : "hidden");
    ASSERT_EQ(Start(show ? "/down/a.qiv" : "/down/b.qiv", show), 1);
    const std::vector<DisplayReport> shown = displays.Take();
    ASSERT_EQ(shown.size(), show ? 1u : 0u);
    if (show) {
      EXPECT_EQ(shown[0].pixels, first.pixels);
    }
  }
}

TEST_F(DownloadTest, StatusCopiesBelongToTheHostAndOtherStatusesPointAtThePlayersRecord) {
  ASSERT_EQ(Start("/down/a.qiv"), 1);
  const size_t blocksBefore = TEST_GlobalBlocksLive();

  Status("Status=download_first\nDownload.TotalTime=2011/4/17 9:5:30\nFile.Path=/down/a_1.qiv");
  std::vector<Posted> posted = window.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(REWINDOR_MSG_DOWNLOAD_STATUS));
  EXPECT_EQ(posted[0].wParam, 17u);
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocksBefore + 1);
  auto* copy = reinterpret_cast<DvrDownloadStatus*>(posted[0].lParam);
  EXPECT_EQ(copy->status, 4);
  EXPECT_STREQ(copy->filePath, "/down/a_1.qiv");
  EXPECT_EQ(copy->totalTime.wYear, 2011);
  EXPECT_EQ(copy->totalTime.wMinute, 5);
  EXPECT_EQ(copy->totalTime.wSecond, 30);
  EXPECT_EQ(GlobalFree(copy), nullptr);  // the host frees it
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocksBefore);

  // The second text updates the record both messages point at, so the first message now also reads
  // status 6. The percentage stays 30 because the second text names none.
  Status("Status=normal\nDVR.Percent=30");
  Status("Status=download_end");
  posted = window.Take();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].lParam, posted[1].lParam);  // the player's own record, twice
  auto* live = reinterpret_cast<const DvrDownloadStatus*>(posted[0].lParam);
  EXPECT_EQ(live->status, 6);
  EXPECT_EQ(live->devicePercent, 30);
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocksBefore);
  // GlobalFree returns null on success and its argument on failure, so getting the pointer back
  // proves that the host cannot free this record.
  EXPECT_EQ(GlobalFree(const_cast<DvrDownloadStatus*>(live)), live);  // not a block of the host's

  DvrDownloadStatus info{};
  EXPECT_EQ(PlaybackGetDownloadInfo(&info), 1);
  EXPECT_EQ(info.status, 6);
  EXPECT_EQ(info.devicePercent, 30);
  EXPECT_STREQ(info.filePath, "/down/a_1.qiv");
  EXPECT_EQ(PlaybackGetDownloadInfo(nullptr), 0);
}

TEST_F(DownloadTest, DiskFullUnknownTextsAndOtherTypes) {
  ASSERT_EQ(Start("/down/a.qiv"), 1);
  Status("Status=hdd_no_size");
  EXPECT_THAT(window.Take(), ElementsAre(Posted{REWINDOR_MSG_DISK_FULL, 17, 0}));

  Status("Status=something_new\nFile.Path=/x");
  Status("");
  // Under the download status type this same text would be posted; the event type is what keeps it
  // out.
  engine.Status(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_FILE_ERROR, "Status=normal");
  EXPECT_THAT(window.Take(), IsEmpty());
  DvrDownloadStatus info{};
  PlaybackGetDownloadInfo(&info);
  EXPECT_EQ(info.status, 0);  // the unknown text's result, set by the parser
}

TEST_F(DownloadTest, CopyForAWindowThatIsGoneIsNotLeaked) {
  {
    MessageWindow shortLived;
    RewindorDownloadRequest request{};
    // This start names its own window, which is destroyed at the end of the block while the
    // download stays. The later copy then has no receiver to free it, so the live block count must
    // not grow.
    ASSERT_EQ(PlaybackDLStart(shortLived.hwnd(), &request, 0, 0), 1);
  }
  const size_t blocksBefore = TEST_GlobalBlocksLive();
  Status("Status=download_switch_file\nFile.Path=/down/a_2.qiv");
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocksBefore);
}

}  // namespace
}  // namespace rewindor::testing
