// Faulty files marked in a real log database: a path that holds a quote and
// the pattern characters % _ [ marks exactly the rows of that file (letter
// case kept), in the recording log for kind 1 and in the slot's own download
// log row otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dvr/ledgerly.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"
#include "playback/src/testing.h"
#include "playback/tests/support/fake_engine.h"
#include "playback/tests/support/recordings.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The database library as the host loads it, with the exports the test reads with.
struct Ledgerly {
  explicit Ledgerly(HMODULE module) : module(module) {}
  template <class Function>
  Function Get(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
  }
  HMODULE module;
  decltype(&DBDllInitial) initial = Get<decltype(&DBDllInitial)>("DBDllInitial");
  decltype(&DBDllClose) close = Get<decltype(&DBDllClose)>("DBDllClose");
  decltype(&DBAddRecord) addRecord = Get<decltype(&DBAddRecord)>("DBAddRecord");
  decltype(&DBOpenTable) openTable = Get<decltype(&DBOpenTable)>("DBOpenTable");
  decltype(&DBGetStrItem) getText = Get<decltype(&DBGetStrItem)>("DBGetStrItem");
  decltype(&DBGetIntItem) getInt = Get<decltype(&DBGetIntItem)>("DBGetIntItem");
  decltype(&DBGetBoolItem) getBool = Get<decltype(&DBGetBoolItem)>("DBGetBoolItem");
  decltype(&DBMoveNext) moveNext = Get<decltype(&DBMoveNext)>("DBMoveNext");
  decltype(&DBCloseTable) closeTable = Get<decltype(&DBCloseTable)>("DBCloseTable");
};

class LedgerlyIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string create = std::string(LEDGERLY_DB_TOOL) + " create '" + folder.Path("") + "' log.db";
    const int status = std::system(create.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << create;
    module = LoadLibraryA(LEDGERLY_LIBRARY);
    ASSERT_NE(module, nullptr);
    db = std::make_unique<Ledgerly>(module);
    ASSERT_TRUE(db->initial && db->close && db->addRecord && db->openTable && db->getText && db->getInt &&
                db->getBool && db->moveNext && db->closeTable);
    ASSERT_EQ(db->initial(folder.Path("").c_str(), "log.db"), 1);
    rewindor::testing::ResetProcessState();
    ASSERT_EQ(PlaybackDllInitail(module, engine.engine()), 1);
  }
  void TearDown() override {
    PlaybackDllClose();
    rewindor::testing::ResetProcessState();
    if (db) db->close();
    if (module) FreeLibrary(module);
  }

  void AddRecording(const std::string& path) {
    DvrRecordLogEntry entry{};
    entry.startTime = At(10, 0, 0);
    std::strcpy(entry.address, "10.0.0.1");
    std::strncpy(entry.filePath, path.c_str(), sizeof entry.filePath - 1);
    db->addRecord(DVR_LOG_RECORDING_1, &entry);
  }
  void AddDownload(const std::string& path) {
    DvrDownloadLogEntry entry{};
    entry.logTime = At(11, 0, 0);
    entry.startTime = At(10, 0, 0);
    std::strcpy(entry.address, "10.0.0.1");
    std::strcpy(entry.hostName, "dvr");
    std::strncpy(entry.filePath, path.c_str(), sizeof entry.filePath - 1);
    db->addRecord(DVR_LOG_DOWNLOAD, &entry);
  }
  // (text column, boolean column) of every row, in ID order.
  std::vector<std::pair<std::string, int>> Rows(const char* table, const char* text, const char* flag) {
    std::vector<std::pair<std::string, int>> rows;
    const std::string query = std::string("SELECT * FROM ") + table + " ORDER BY ID";
    const int count = db->openTable(query.c_str());
    for (int k = 0; k < count; ++k) {
      char value[1024] = "";
      uint8_t set = 0;
      db->getText(text, value);
      db->getBool(flag, &set);
      rows.emplace_back(value, set);
      db->moveNext();
    }
    db->closeTable();
    return rows;
  }
  // A play slot of kind and logId whose one file cannot be opened: starting
  // it marks the file.
  void FailToPlay(const std::string& path, uint8_t kind, int32_t logId) {
    int index = 0;
    RewindorPlaySlot* slot = PlaybackInitial(1, &index, kind, logId, 0);
    ASSERT_NE(slot, nullptr);
    std::strcpy(slot->entries[0]->path, path.c_str());
    int32_t position = 0;
    const int32_t noAudio = 0;
    EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 0), 0);
  }

  FakeEngine engine;
  RecordingFolder folder;
  HMODULE module = nullptr;
  std::unique_ptr<Ledgerly> db;
};

const std::string kFaulty = "/rec/cam_1/o'neil 100%[1].qiv";

TEST_F(LedgerlyIntegrationTest, RecordingLogMarksExactlyTheRowsOfTheFile) {
  const std::vector<std::string> paths = {
      kFaulty,
      "/rec/camX1/o'neil 100%[1].qiv",         // _ as a wildcard would take it
      "/rec/cam_1/o'neil 100 and more[1].qiv",  // % as a wildcard would take it
      "/rec/cam_1/o'neil 100%1.qiv",            // [1] as a set would take it
      "/rec/cam_1/o''neil 100%[1].qiv",         // quotes doubled in the data itself
      kFaulty + ".part2",                       // the same file's name as a prefix: marked
      "/rec/cam_1/O'Neil 100%[1].qiv",          // another file where letter case counts
      "/REC/CAM_1/O'NEIL 100%[1].QIV.part2",
  };
  for (const std::string& path : paths) AddRecording(path);
  FailToPlay(kFaulty, 1, 0);
  EXPECT_THAT(Rows("recordlog", "FileUrl", "ErrorMark"),
              ElementsAre(Pair(paths[0], 1), Pair(paths[1], 0), Pair(paths[2], 0), Pair(paths[3], 0),
                          Pair(paths[4], 0), Pair(paths[5], 1), Pair(paths[6], 0), Pair(paths[7], 0)));
}

TEST_F(LedgerlyIntegrationTest, DownloadLogMarksTheSlotsOwnRowWithThePath) {
  AddDownload("/down/a.qiv");
  AddDownload("/down/b.qiv");
  AddDownload("/down/c.qiv");
  int32_t secondId = 0;
  ASSERT_EQ(db->openTable("SELECT ID FROM downloadlog ORDER BY ID"), 3);
  db->moveNext();
  ASSERT_EQ(db->getInt("ID", &secondId), 1);
  db->closeTable();

  FailToPlay(kFaulty, 2, secondId);
  EXPECT_THAT(Rows("downloadlog", "FileUrl", "Error"),
              ElementsAre(Pair("/down/a.qiv", 0), Pair("/down/b.qiv", 1), Pair("/down/c.qiv", 0)));
  std::vector<std::pair<std::string, int>> errorFiles = Rows("downloadlog", "ErrorFile", "Error");
  ASSERT_EQ(errorFiles.size(), 3u);
  EXPECT_EQ(errorFiles[1].first, kFaulty);
  EXPECT_EQ(errorFiles[0].first, "");
}

}  // namespace
}  // namespace rewindor::testing
