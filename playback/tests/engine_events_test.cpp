// The engine's status callback for play slots and the repair channel: which
// notices become messages to the host, and what those carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using EngineEventsTest = PlaybackTest;

LPARAM EventParam(int index, int type) { return static_cast<LPARAM>((index << 16) | type); }

TEST_F(EngineEventsTest, FileBoundaryNoticesCountOnlyForTheFileTheSlotPlays) {
  const std::vector<std::string> paths = Files(2);
  const int index = StartSlot({paths[0]});
  const std::string prefix = paths[0].substr(0, paths[0].size() - 5);  // ".../rec"
  struct Case {
    long type;
    std::string text;
    bool posted;
  };
  const Case cases[] = {
      {REWINDOR_EVENT_END_OF_FILE, "File.Path=" + paths[0], true},
      {REWINDOR_EVENT_END_OF_FILE, "File.Path=" + paths[1], false},
      {REWINDOR_EVENT_START_OF_FILE, "Status=normal\nFile.Path=" + prefix, true},  // a prefix of the file
      {REWINDOR_EVENT_START_OF_FILE, "File.Path=" + paths[0] + "\nStatus=download_end", false},
      {REWINDOR_EVENT_END_OF_FILE, "", false},
      {REWINDOR_EVENT_FILE_ERROR, "", true},  // other types are passed on without looking
      {REWINDOR_EVENT_FILE_FAULTY, "File.Path=" + paths[1], true},
      {42, "anything", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine.Status(index, c.type, c.text.c_str()), 0);
    if (c.posted) {
      EXPECT_THAT(window.Take(),
                  ElementsAre(SlotMessage(REWINDOR_SLOT_EVENT, EventParam(index, static_cast<int>(c.type)))));
    } else {
      EXPECT_THAT(window.Take(), IsEmpty());
    }
  }
  // A notice naming a prefix of the file leaves the slot's path as it was.
  EXPECT_STREQ(PlaybackGetFileName(index)->currentPath, paths[0].c_str());
}

TEST_F(EngineEventsTest, NoticesForEmptySlotsAndOtherIndexesAreIgnored) {
  StartSlot(Files(1));
  for (long index : {0L, 2L, 16L, 19L, -1L, 1L << 40}) {
    EXPECT_EQ(engine.Status(index, REWINDOR_EVENT_FILE_ERROR, ""), 0);
    EXPECT_EQ(engine.Status(index, REWINDOR_EVENT_DOWNLOAD_STATUS, "Status=normal"), 0);
  }
  // The download channel without a download, the repair channel with other types.
  EXPECT_EQ(engine.Status(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_DOWNLOAD_STATUS, "Status=hdd_no_size"), 0);
  EXPECT_EQ(engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_DOWNLOAD_STATUS, "Repair.Percent=10"), 0);
  EXPECT_THAT(window.Take(), IsEmpty());
}

TEST_F(EngineEventsTest, RepairProgressIsPostedWhenItChanges) {
  auto report = [&](int percent) {
    const std::string text = "Status=normal\nRepair.Percent=" + std::to_string(percent);
    engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, text.c_str());
  };
  for (int percent : {10, 10, 50, 100, 100}) report(percent);
  auto repair = [](int percent, int code) {
    return Posted{REWINDOR_MSG_REPAIR, REWINDOR_REPAIR_INDEX, static_cast<LPARAM>((percent << 16) | code)};
  };
  // After 100 the next repair starts over, so the second 100 is news.
  EXPECT_THAT(window.Take(), ElementsAre(repair(10, 1), repair(50, 1), repair(100, 1), repair(100, 1)));

  engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, "Status=error\nRepair.Percent=40");
  engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, "Status=error");  // percentage 0 again
  EXPECT_THAT(window.Take(), ElementsAre(repair(40, 2), repair(0, 2)));
}

TEST(EngineEventsWithoutWindow, NothingIsPostedAndRepairProgressIsNotRemembered) {
  FakeEngine engine;
  MessageWindow window;
  ASSERT_EQ(PlaybackDllInitail(nullptr, engine.engine()), 1);
  engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, "Repair.Percent=10");
  ASSERT_EQ(RegMsgHwnd(window.hwnd()), 1);
  engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, "Repair.Percent=10");
  EXPECT_THAT(window.Take(), ElementsAre(Posted{REWINDOR_MSG_REPAIR, REWINDOR_REPAIR_INDEX, (10 << 16) | 0}));
  PlaybackDllClose();
}

}  // namespace
}  // namespace rewindor::testing
