// Every new data file is logged in a real log database as a RECORDLOG row of
// its kind, with the device address and the file's full path, so that the
// database's file check and the faulty-file marking find it.
#include <gtest/gtest.h>

#include <filesystem>

#include "dvr/ledgerly.h"
#include "dvr/platform.h"
#include "logdb/tests/support/library_session.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

using ledgerly::testing::LibrarySession;
using ledgerly::testing::Rows;

TEST(RecordingLogTest, EveryDataFileIsARecordLogRow) {
  LibrarySession database;
  ASSERT_EQ(database.initialResult(), 1);
  HMODULE ledger = LoadLibraryA(LEDGERLY_LIBRARY);
  ASSERT_NE(ledger, nullptr);
  {
    RecorderHarness harness;
    Recorder& recorder = harness.recorder();
    ASSERT_EQ(recorder.SetLogDatabase(ledger), 1);
    ASSERT_EQ(recorder.SetSplitRule(0, 1), 1);
    // A recording from login, split in three parts, then a manual one.
    ASSERT_EQ(recorder.Initial(1, "10.0.0.5", "Front door", 1), 1);
    ASSERT_EQ(harness.HandOver(1, Script({.frames = 25, .pictureBytes = 100 * 1024})), 25u);
    ASSERT_EQ(recorder.Stop(1), 1);
    ASSERT_EQ(recorder.Initial(2, "10.0.0.6", "o'neil's cam", 0), 1);
    ASSERT_EQ(recorder.Start(2), 1);
    harness.HandOver(2, Script({.frames = 5}));
    ASSERT_EQ(recorder.Stop(2), 1);

    const std::string door = harness.recordFolder() + "/10.0.0.5/Front door-20240305-140307";
    // The quotes a device sends do not reach a file name.
    const std::string cam = harness.recordFolder() + "/10.0.0.6/o_neil_s cam-20240305-140307.qiv";
    // The second and third parts begin with pictures 11 and 22, 440 and 880 ms after 14:03:07.400.
    EXPECT_EQ(database.Raw().Rows("SELECT StartTime, RecEvent, IP, FileURL, ErrorMark FROM RECORDLOG ORDER BY ID"),
              (Rows{{"2024-03-05 14:03:07", "1", "10.0.0.5", door + ".qiv", "0"},
                    {"2024-03-05 14:03:07", "3", "10.0.0.5", door + "_1.qiv", "0"},
                    {"2024-03-05 14:03:08", "3", "10.0.0.5", door + "_2.qiv", "0"},
                    {"2024-03-05 14:03:07", "2", "10.0.0.6", cam, "0"}}));

    // The file check keeps rows whose files are there and drops the one
    // whose file is gone.
    std::filesystem::remove(door + "_2.qiv");
    DBRearrange(1);
    EXPECT_EQ(database.Raw().Rows("SELECT FileURL FROM RECORDLOG ORDER BY ID"),
              (Rows{{door + ".qiv"}, {door + "_1.qiv"}, {cam}}));
    // A file the player marks faulty is found by its full path.
    DBExecuteSQL(("UPDATE recordlog SET ErrorMark=TRUE WHERE FileUrl LIKE '" + cam + "%'").c_str(), 1);
    EXPECT_EQ(database.Raw().Value("SELECT FileURL FROM RECORDLOG WHERE ErrorMark = 1"), cam);

    // Detached, nothing more is logged.
    ASSERT_EQ(recorder.SetLogDatabase(nullptr), 1);
    ASSERT_EQ(recorder.Start(2), 1);
    harness.HandOver(2, Script({.frames = 5}));
    ASSERT_EQ(recorder.Stop(2), 1);
    EXPECT_EQ(database.Raw().Value("SELECT COUNT(*) FROM RECORDLOG"), "3");
  }
  FreeLibrary(ledger);
}

}  // namespace
}  // namespace capturo::testing
