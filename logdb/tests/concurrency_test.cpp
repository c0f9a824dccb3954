// Many threads at once on the exports: writers logging while a reader walks
// the cursor, and cursor opens racing each other.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/library_session.h"

namespace ledgerly::testing {
namespace {

constexpr int kWriters = 8;
constexpr int kRecordsPerWriter = 1000;

TEST(ConcurrencyTest, WritersLogEveryRecordOnceWhileAReaderReads) {
  LibrarySession session;
  ASSERT_EQ(session.initialResult(), 1);
  std::atomic<int> writersLeft{kWriters};
  std::atomic<int> rowsRead{0};
  std::atomic<int> failedReads{0};

  std::thread reader([&] {
    while (writersLeft.load() > 0) {
      const int rows = DBOpenTable("SELECT * FROM LOG ORDER BY ID");
      for (int i = 0; i < rows; ++i) {
        int32_t id = 0;
        char ip[64];
        if (DBGetIntItem("ID", &id) != 1 || DBGetStrItem("IP", ip) != 1 || DBMoveNext() != 1) ++failedReads;
        ++rowsRead;
      }
      DBCloseTable();
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kRecordsPerWriter; ++i) {
        const std::string text = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (i % 2 == 0) {
          DBAddRecord(DVR_LOG_LOGIN, text.c_str());
        } else {
          DvrRecordLogEntry entry{};
          std::snprintf(entry.filePath, sizeof entry.filePath, "%s", text.c_str());
          DBAddRecord(DVR_LOG_RECORDING_2, &entry);
        }
      }
      --writersLeft;
    });
  }
  for (std::thread& writer : writers) writer.join();
  reader.join();
  EXPECT_EQ(failedReads.load(), 0);
  EXPECT_GT(rowsRead.load(), 0);

  constexpr int kPerTable = kWriters * kRecordsPerWriter / 2;
  RawDatabase raw = session.Raw();
  for (auto [table, column] : {std::pair{"LOG", "IP"}, std::pair{"RECORDLOG", "FileURL"}}) {
    const Rows rows = raw.Rows(std::string("SELECT ID, ") + column + " FROM " + table + " ORDER BY ID");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kPerTable)) << table;
    std::set<std::string> texts;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][0], std::to_string(i + 1)) << table;  // unique IDs without gaps
      texts.insert(rows[i][1]);
    }
    EXPECT_EQ(texts.size(), static_cast<size_t>(kPerTable)) << table << ": a record stored twice";
  }
  const std::string next = std::to_string(kPerTable + 1);
  EXPECT_EQ(raw.Rows("SELECT EventLogID, RecordLogID FROM LogID"), (Rows{{next, next}}));
}

TEST(ConcurrencyTest, RacingOpensEachCountTheirOwnQuery) {
  LibrarySession session;
  ASSERT_EQ(session.Restart("INSERT INTO LOG (ID) VALUES (1), (2), (3);"
                            "INSERT INTO addressbook (ID) VALUES (1), (2), (3), (4), (5)"),
            1);
  std::atomic<int> wrongCounts{0};
  auto open = [&](const char* query, int expected) {
    for (int i = 0; i < 300; ++i) {
      if (DBOpenTable(query) != expected) ++wrongCounts;
    }
  };
  std::thread first(open, "SELECT * FROM LOG", 3);
  std::thread second(open, "SELECT * FROM addressbook", 5);
  first.join();
  second.join();
  EXPECT_EQ(wrongCounts.load(), 0);
}

}  // namespace
}  // namespace ledgerly::testing
