// Many threads at once on the exports: writers logging (their records
// sharing commits) while a reader walks the cursor, logging that goes on
// while a table is being opened, maintenance while threads log, logging
// between the batches of a maintenance run, and cursor opens racing each
// other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvr/ledgerly.h"
#include "logdb/library/maintenance_batch.h"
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

  // Every open sees the table of its moment: as many rows as it said, in ID
  // order, whatever is logged meanwhile.
  std::thread reader([&] {
    while (writersLeft.load() > 0) {
      const int rows = DBOpenTable("SELECT * FROM LOG ORDER BY ID");
      int32_t previous = 0;
      for (int i = 0; i < rows; ++i) {
        int32_t id = 0;
        char ip[64];
        if (DBGetIntItem("ID", &id) != 1 || DBGetStrItem("IP", ip) != 1 || DBMoveNext() != 1 || id <= previous) {
          ++failedReads;
        }
        previous = id;
        ++rowsRead;
      }
      if (rows > 0 && DBMoveNext() != 0) ++failedReads;  // the end came where the count said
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

TEST(ConcurrencyTest, LoggingGoesOnWhileATableIsBeingOpened) {
  LibrarySession session;
  ASSERT_EQ(session.initialResult(), 1);
  std::atomic<bool> opened{false};
  std::atomic<int> rows{0};
  // Long to count: two million rows made up by the query itself.
  std::thread reader([&] {
    rows = DBOpenTable("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) SELECT i FROM n");
    opened = true;
  });
  // A head start into its open, which takes a second or more. A record
  // that waited for the open would return after it; the first one returning
  // before the open is the proof (one flush to the disk, which on a busy
  // machine may take longer than the open takes for all of them).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DBAddRecord(DVR_LOG_LOGIN, "beside the reader");
  const bool loggedFirst = !opened.load();
  for (int i = 1; i < 5; ++i) DBAddRecord(DVR_LOG_LOGIN, "beside the reader");
  DBExecuteSQL("UPDATE LOG SET IP = 'changed beside the reader' WHERE ID = 1", 1);
  reader.join();
  EXPECT_TRUE(loggedFirst) << "the records waited for the open";
  EXPECT_EQ(rows.load(), 2000000);
  EXPECT_EQ(session.Raw().Value("SELECT count(*) FROM LOG"), "5");
  DBCloseTable();
}

TEST(ConcurrencyTest, MaintenanceWhileThreadsLogKeepsIdsUnique) {
  LibrarySession session;
  // IDs with gaps, so that every run has rows to renumber.
  ASSERT_EQ(session.Restart("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                            "INSERT INTO LOG (ID, IP) SELECT i * 3, 'old' FROM n; UPDATE LogID SET EventLogID = 901"),
            1);
  std::atomic<int> loggersLeft{3};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 3; ++t) {
    loggers.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) DBAddRecord(DVR_LOG_LOGIN, ("t" + std::to_string(t)).c_str());
      --loggersLeft;
    });
  }
  int runs = 0;
  while (loggersLeft.load() > 0 || runs == 0) {
    DBRearrange(0);
    ++runs;
  }
  for (std::thread& logger : loggers) logger.join();
  DBDllClose();

  RawDatabase raw = session.Raw();
  EXPECT_EQ(raw.Value("SELECT count(*) FROM LOG"), "750");  // below the trimming limit: every row stays
  EXPECT_EQ(raw.Value("SELECT count(DISTINCT ID) FROM LOG"), "750");
  const int next = std::stoi(raw.Value("SELECT EventLogID FROM LogID"));
  EXPECT_GT(next, std::stoi(raw.Value("SELECT max(ID) FROM LOG")));
  EXPECT_GE(runs, 1);
}

TEST(ConcurrencyTest, LoggingGoesOnBetweenTheBatchesOfAFullMaintenanceRun) {
  LibrarySession session;
  // Many batches of writes: an address book stored against its ID order, so
  // that every row gets a new ID of its own, and recordings whose files are
  // all gone, so that every row is deleted.
  constexpr int kAddresses = 60000;
  const std::string gone = session.folder().Path("gone/");
  ASSERT_EQ(session.Restart("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kAddresses) +
                            ") INSERT INTO addressbook (ID, IpAddress) SELECT 3 * (" + std::to_string(kAddresses + 1) +
                            " - i), 'a' || i FROM n;"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO RECORDLOG (ID, FileURL) SELECT i, '" + gone + "' || i || '.qiv' FROM n"),
            1);
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::atomic<int> stored{0};
  std::thread maintenance([&] {
    started = true;
    stored = DBRearrange(1);
    done = true;
  });
  while (!started.load()) std::this_thread::yield();
  // A head start into the run, which takes a good part of a second or more.
  // A record that waited for the whole run would return after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DBAddRecord(DVR_LOG_LOGIN, "beside the maintenance run");
  const bool loggedFirst = !done.load();
  maintenance.join();
  EXPECT_TRUE(loggedFirst) << "the record waited for the whole run";
  EXPECT_EQ(stored.load(), 1);
  DBDllClose();

  RawDatabase raw = session.Raw();
  EXPECT_EQ(raw.Value("SELECT count(*) FROM LOG"), "1");
  EXPECT_EQ(raw.Value("SELECT count(*) FROM RECORDLOG"), "0");
  // Renumbered in the order of the old IDs, across the batches.
  EXPECT_EQ(raw.Value("SELECT count(*) FROM addressbook"), std::to_string(kAddresses));
  EXPECT_EQ(raw.Value("SELECT count(*) FROM addressbook WHERE ID <> " + std::to_string(kAddresses + 1) +
                      " - CAST(substr(IpAddress, 2) AS INTEGER)"),
            "0");
  EXPECT_EQ(raw.Value("SELECT AddressBookID FROM LogID"), std::to_string(kAddresses + 1));
}

// The close stops a run at its next batch; the tables the run had not
// finished keep their IDs, and their counters must stay above them.
TEST(ConcurrencyTest, ACloseDuringMaintenanceLeavesEveryCounterAboveItsIds) {
  LibrarySession session;
  // A log of several batches, renumbered first, and an address book
  // renumbered after it.
  ASSERT_EQ(session.Restart("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO LOG (ID, IP) SELECT i * 3, 'old' FROM n; UPDATE LogID SET EventLogID = 60001;"
                            "INSERT INTO addressbook (ID, IpAddress) VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                            "UPDATE LogID SET AddressBookID = 4"),
            1);
  static std::atomic<bool> firstBatch;
  static std::atomic<bool> closing;
  firstBatch = false;
  closing = false;
  // Holds the run at its first batch until the close has asked it to stop
  // (which the close does as soon as it begins).
  SetBatchCommittedHookForTesting([](std::string_view) {
    if (firstBatch.exchange(true)) return;
    for (int i = 0; i < 1000 && !closing.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  struct Unhook {
    ~Unhook() { SetBatchCommittedHookForTesting(nullptr); }
  } unhook;
  std::thread maintenance([] { DBRearrange(1); });
  for (int i = 0; i < 1000 && !firstBatch.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(firstBatch.load());
  closing = true;
  DBDllClose();
  maintenance.join();

  RawDatabase raw = session.Raw();
  const struct {
    const char* table;
    const char* counter;
  } logs[] = {{"LOG", "EventLogID"}, {"RECORDLOG", "RecordLogID"}, {"addressbook", "AddressBookID"},
              {"downloadlog", "DownLoadLogID"}, {"MissObjlog", "MissObjectID"}};
  for (const auto& [table, counter] : logs) {
    const std::string ids = std::string("SELECT count(*) - count(DISTINCT ID) FROM ") + table;
    EXPECT_EQ(raw.Value(ids), "0") << table;
    const int next = std::stoi(raw.Value(std::string("SELECT ") + counter + " FROM LogID"));
    EXPECT_GT(next, std::stoi(raw.Value(std::string("SELECT ifnull(max(ID), 0) FROM ") + table))) << table;
  }
  EXPECT_EQ(raw.Value("SELECT count(*) FROM addressbook"), "3");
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
