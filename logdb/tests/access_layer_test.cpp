// DbConnection and DbCursor over a real database file and a real server:
// statements, typed values, navigation, write-back of edits, and transactions.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "logdb/store/db_connection.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/store/db_cursor.h"
#include "logdb/tests/support/back_ends.h"
#include "logdb/tests/support/like_cases.h"
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/test_server.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {
namespace {

// Each case of this fixture runs against a log made fresh for it, in a database file or on the
// test server as the parameter says. A test acts through one connection and the cursor bound to
// it, then checks the outcome through a separate raw connection, which sees what is really stored
// and not what the library believes it wrote. The same raw route plays the part of another writer.
// The last test stands outside the fixture, because it needs a short answer time-out and halts the
// server process behind its connection.
class AccessLayerTest : public ::testing::TestWithParam<BackEnd> {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test starts without an open log.
  void SetUp() override {
    if (OnServer()) {
      server_ = TestServer::Shared().NewLog();
      ASSERT_TRUE(connection_.OpenServer(server_));
    } else {
      CreateSchemaFile(path_);
      ASSERT_TRUE(connection_.Open(path_, kTestPassword));
    }
  }

  bool OnServer() const { return GetParam() == BackEnd::kServer; }
  // The ASSERT returns from this helper only, not from the calling test. After a failed statement
  // the test goes on, so the first failure printed is the one to look at.
  void Run(const std::string& statement) { ASSERT_TRUE(connection_.Execute(statement)) << statement; }
  // Opens a raw connection for each call, so work still inside the library's transaction does not
  // show. Values come back as text, a null as "NULL" and a true boolean as "1".
  Rows Stored(const std::string& sql) { return OnServer() ? RawDatabase::OnServer(server_).Rows(sql) : RawDatabase(path_).Rows(sql); }
  // Statements of another writer, past the library.
  void RunPast(const std::string& sql) {
    if (OnServer()) {
      RawDatabase::OnServer(server_).Run(sql);
    } else {
      RawDatabase(path_).Run(sql);
    }
  }

  // The order of these members matters: path_ is built from folder_, and cursor_ from connection_.
  // Destruction runs backwards, so the cursor goes before its connection, and both before the
  // folder that holds the file.
  TempFolder folder_;
  std::string path_ = folder_.Path(kDatabaseName);
  std::string server_;
  DbConnection connection_;
  DbCursor cursor_{connection_};
};

TEST_P(AccessLayerTest, OpensOnlyALogItCanRead) {
  DbConnection other;
  if (OnServer()) {
    EXPECT_FALSE(other.OpenServer(TestServer::Shared().NewSchema()));  // no log there
    // The string's own connect_timeout of 2 seconds wins over the library's 5, because
    // ConnectToServer puts its defaults ahead of the string.
    EXPECT_FALSE(other.OpenServer("host=127.0.0.1 port=1 connect_timeout=2"));  // no server
    EXPECT_FALSE(other.IsOpen());
    EXPECT_FALSE(other.Execute("DELETE FROM LOG"));
    return;
  }
  EXPECT_FALSE(other.Open(path_, "wrong"));
  EXPECT_FALSE(other.IsOpen());
  // A missing file is an error, not a request for a new, empty log.
  EXPECT_FALSE(other.Open(folder_.Path("missing.mdb"), kTestPassword));
  EXPECT_FALSE(other.Execute("DELETE FROM LOG"));
}

TEST_P(AccessLayerTest, ExecuteReportsErrors) {
  EXPECT_FALSE(connection_.Execute("DELETE FROM nosuchtable"));
  EXPECT_FALSE(connection_.Execute("SELEKT 1"));
  // The literal never closes, so the bracket belongs to it and the statement has no end. In the
  // next statement the doubled quote stands for a single one.
  EXPECT_FALSE(connection_.Execute("INSERT INTO LOG (ID) VALUES ('unclosed)"));
  EXPECT_TRUE(connection_.Execute("INSERT INTO LOG (ID, IP) VALUES (1, 'it''s')"));
  EXPECT_EQ(Stored("SELECT IP FROM LOG"), (Rows{{"it's"}}));
}

TEST_P(AccessLayerTest, ReadsValuesByDeclaredType) {
  // The same text goes into a date-time column and a text column, so a difference on reading can
  // come only from the declared type.
  Run("INSERT INTO RECORDLOG (ID, StartTime, IP, ErrorMark) VALUES (70000, '2024-3-5 7:5:9', '2024-3-5 7:5:9', TRUE)");
  // 5000000000 is above 2147483647, the largest 32-bit integer. It also sorts after 70000, which
  // makes this the second row.
  Run("INSERT INTO RECORDLOG (ID) VALUES (5000000000)");
  ASSERT_TRUE(cursor_.Open("SELECT * FROM recordlog ORDER BY ID"));
  ASSERT_EQ(cursor_.RecordCount(), 2);

  std::int32_t number = 123;
  EXPECT_TRUE(cursor_.GetInteger("id", number));
  EXPECT_EQ(number, 70000);
  EXPECT_TRUE(cursor_.GetInteger("ErrorMark", number));
  // True reads as -1 through GetInteger although the log stores 1, as the check at the end of this
  // test shows.
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(cursor_.GetInteger("EndTime", number));  // null
  EXPECT_EQ(number, 0);
  // A known value is set first, to prove that a refused read leaves the caller's variable as it
  // was.
  number = 123;
  EXPECT_FALSE(cursor_.GetInteger("IP", number));
  EXPECT_FALSE(cursor_.GetInteger("StartTime", number));
  EXPECT_FALSE(cursor_.GetInteger("NoSuchColumn", number));
  EXPECT_EQ(number, 123);

  bool flag = false;
  EXPECT_TRUE(cursor_.GetBoolean("ERRORMARK", flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(cursor_.GetBoolean("EndTime", flag));  // null reads as false
  EXPECT_FALSE(flag);
  flag = true;
  EXPECT_FALSE(cursor_.GetBoolean("IP", flag));
  EXPECT_FALSE(cursor_.GetBoolean("ID", flag));
  EXPECT_TRUE(flag);

  EXPECT_EQ(std::get<DateTime>(*cursor_.GetValue("StartTime")), (DateTime{2024, 3, 5, 7, 5, 9}));
  EXPECT_EQ(std::get<std::string_view>(*cursor_.GetValue("IP")), "2024-3-5 7:5:9");  // a TEXT column keeps its text

  ASSERT_TRUE(cursor_.MoveNext());
  EXPECT_FALSE(cursor_.GetInteger("ID", number));  // 5000000000 does not fit 32 bits
  EXPECT_EQ(number, 123);
  EXPECT_EQ(Stored("SELECT StartTime, ErrorMark FROM RECORDLOG WHERE ID = 70000"),
            (Rows{{"2024-03-05 07:05:09", "1"}}));
}

TEST_P(AccessLayerTest, MovesOverTheRowsInQueryOrder) {
  // Compared as written, '2024-10-1' would sort before '2024-9-30', since '1' is less than '9',
  // giving 3, 1, 2. Stored in canonical form they sort by time, giving 3, 2, 1.
  Run("INSERT INTO LOG (ID, LogTime) VALUES (1, '2024-10-1 0:0:0'), (2, '2024-9-30 23:59:59'), (3, '2023-12-31')");
  ASSERT_TRUE(cursor_.Open("SELECT * FROM log ORDER BY LogTime"));
  std::vector<std::int32_t> order;
  // Open already stands on the first row, so the loop reads before it moves. Starting with
  // MoveNext would skip ID 3.
  for (std::int32_t id = 0; !cursor_.IsAtEnd(); cursor_.MoveNext()) {
    ASSERT_TRUE(cursor_.GetInteger("ID", id));
    order.push_back(id);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{3, 2, 1}));  // chronological, not by the written text
  EXPECT_FALSE(cursor_.MoveNext());
  EXPECT_TRUE(cursor_.IsAtEnd());
  EXPECT_FALSE(cursor_.GetValue("ID"));
  // Being past the end is not final: MoveLast goes back to the last row, here ID 1.
  EXPECT_TRUE(cursor_.MoveLast());
  std::int32_t id = 0;
  EXPECT_TRUE(cursor_.GetInteger("ID", id));
  EXPECT_EQ(id, 1);

  ASSERT_TRUE(cursor_.Open("SELECT * FROM log WHERE ID > 10"));
  EXPECT_EQ(cursor_.RecordCount(), 0);
  EXPECT_TRUE(cursor_.IsAtEnd());
  EXPECT_FALSE(cursor_.MoveFirst());
  EXPECT_FALSE(cursor_.MoveLast());
  EXPECT_FALSE(cursor_.MoveNext());

  EXPECT_FALSE(cursor_.Open("SELECT * FROM nosuchtable"));
  EXPECT_FALSE(cursor_.IsOpen());
  EXPECT_FALSE(cursor_.Open("DELETE FROM LOG"));  // returns no rows: not run
  EXPECT_EQ(Stored("SELECT count(*) FROM LOG"), (Rows{{"3"}}));
}

TEST_P(AccessLayerTest, WritesOnlyWhileAddingOrEditing) {
  Run("INSERT INTO LOG (ID, IP) VALUES (1, 'a')");
  ASSERT_TRUE(cursor_.Open("SELECT * FROM LOG"));
  // Without AddNew or Edit a set is refused, while Update has nothing pending and still reports
  // success.
  EXPECT_FALSE(cursor_.SetInteger("ID", 9));
  EXPECT_TRUE(cursor_.Update());
  EXPECT_EQ(Stored("SELECT ID FROM LOG"), (Rows{{"1"}}));

  ASSERT_TRUE(cursor_.AddNew());
  EXPECT_EQ(cursor_.editMode(), EditMode::kAdding);
  EXPECT_TRUE(cursor_.SetInteger("ID", 2));
  EXPECT_TRUE(cursor_.SetText("IP", "it's"));
  // The third field is the day of the week and the fourth the day, so this is 5 March,
  // 14:03:07.500. The half second is dropped, not rounded up: the stored time ends in 07.
  EXPECT_TRUE(cursor_.SetDateTime("LogTime", SYSTEMTIME{2024, 3, 0, 5, 14, 3, 7, 500}));
  // Month 13 is refused, and the value set just before stays pending, as the stored row shows.
  EXPECT_FALSE(cursor_.SetDateTime("LogTime", SYSTEMTIME{2024, 13, 0, 5, 14, 3, 7, 0}));
  EXPECT_FALSE(cursor_.SetText("NoSuchColumn", "x"));
  ASSERT_TRUE(cursor_.Update());
  EXPECT_EQ(cursor_.editMode(), EditMode::kNone);
  EXPECT_EQ(cursor_.RecordCount(), 2);
  std::int32_t id = 0;
  EXPECT_TRUE(cursor_.GetInteger("ID", id));  // the added row is current
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Stored("SELECT ID, LogTime, Event, IP FROM LOG ORDER BY ID"),
            (Rows{{"1", "NULL", "NULL", "a"}, {"2", "2024-03-05 14:03:07", "NULL", "it's"}}));

  // A pending edit is abandoned by Close and by CancelUpdate.
  cursor_.MoveFirst();
  cursor_.Edit();
  EXPECT_TRUE(cursor_.SetText("IP", std::nullopt));
  cursor_.Close();
  ASSERT_TRUE(cursor_.Open("SELECT * FROM LOG ORDER BY ID"));
  cursor_.Edit();
  cursor_.SetInteger("ID", 7);
  cursor_.CancelUpdate();
  EXPECT_TRUE(cursor_.Update());
  EXPECT_EQ(Stored("SELECT ID, IP FROM LOG ORDER BY ID"), (Rows{{"1", "a"}, {"2", "it's"}}));

  // The cursor is still on row 1 after the cancelled edit, so this null lands there and row 2
  // keeps its text.
  cursor_.Edit();
  cursor_.SetText("IP", std::nullopt);
  ASSERT_TRUE(cursor_.Update());
  EXPECT_EQ(Stored("SELECT ID, IP FROM LOG ORDER BY ID"), (Rows{{"1", "NULL"}, {"2", "it's"}}));
}

TEST_P(AccessLayerTest, DeletesTheCurrentRow) {
  Run("INSERT INTO LOG (ID) VALUES (1), (2), (3)");
  ASSERT_TRUE(cursor_.Open("SELECT ID FROM LOG ORDER BY ID"));
  ASSERT_TRUE(cursor_.MoveNext());
  ASSERT_TRUE(cursor_.Delete());
  // The count falls at once, though the cursor still stands on the place of the deleted row.
  EXPECT_EQ(cursor_.RecordCount(), 2);
  std::int32_t id = 0;
  EXPECT_FALSE(cursor_.GetInteger("ID", id));  // on the deleted row until it moves
  EXPECT_FALSE(cursor_.Delete());
  // One step from the deleted row 2 leads to row 3; the deletion must not make the cursor skip a
  // row.
  ASSERT_TRUE(cursor_.MoveNext());
  EXPECT_TRUE(cursor_.GetInteger("ID", id));
  EXPECT_EQ(id, 3);
  ASSERT_TRUE(cursor_.MoveFirst());
  EXPECT_TRUE(cursor_.GetInteger("ID", id));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Stored("SELECT ID FROM LOG ORDER BY ID"), (Rows{{"1"}, {"3"}}));
}

// The cursor reads a snapshot: what others write after the open stays out
// of it, while what the cursor writes back shows in it, however it moves.
TEST_P(AccessLayerTest, ShowsTheRowsOfItsOpenAndItsOwnChanges) {
  Run("INSERT INTO LOG (ID, IP) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  ASSERT_TRUE(cursor_.Open("SELECT * FROM LOG ORDER BY ID"));
  // In the log this leaves rows 1, 2 and 4, all with 'x'. The open cursor must go on showing 1:a,
  // 2:b and 3:c.
  RunPast("INSERT INTO LOG (ID, IP) VALUES (4, 'later'); DELETE FROM LOG WHERE ID = 3; UPDATE LOG SET IP = 'x'");
  ASSERT_TRUE(cursor_.MoveNext());  // on 2
  cursor_.Edit();
  ASSERT_TRUE(cursor_.SetText("IP", "edited"));
  ASSERT_TRUE(cursor_.Update());
  ASSERT_TRUE(cursor_.MoveFirst());
  ASSERT_TRUE(cursor_.Delete());  // 1
  ASSERT_TRUE(cursor_.AddNew());
  ASSERT_TRUE(cursor_.SetInteger("ID", 9));
  ASSERT_TRUE(cursor_.SetText("IP", "added"));
  ASSERT_TRUE(cursor_.Update());

  auto walk = [&] {
    std::vector<std::string> seen;
    for (bool moved = cursor_.MoveFirst(); moved && !cursor_.IsAtEnd(); moved = cursor_.MoveNext()) {
      std::int32_t id = 0;
      EXPECT_TRUE(cursor_.GetInteger("ID", id));
      seen.push_back(std::to_string(id) + ":" + std::string(std::get<std::string_view>(*cursor_.GetValue("IP"))));
    }
    return seen;
  };
  // Row 1 was deleted through the cursor, and row 3 is shown although another writer deleted it.
  // Row 4 came after the open and stays out; the cursor's own new row comes last.
  EXPECT_EQ(walk(), (std::vector<std::string>{"2:edited", "3:c", "9:added"}));
  EXPECT_EQ(walk(), (std::vector<std::string>{"2:edited", "3:c", "9:added"}));  // the same on a second walk
  EXPECT_EQ(cursor_.RecordCount(), 3);
  ASSERT_TRUE(cursor_.MoveLast());
  std::int32_t id = 0;
  EXPECT_TRUE(cursor_.GetInteger("ID", id));
  EXPECT_EQ(id, 9);
  cursor_.Close();
  // The log holds the others' writes and the cursor's, one over the other.
  EXPECT_EQ(Stored("SELECT ID, IP FROM LOG ORDER BY ID"), (Rows{{"2", "edited"}, {"4", "x"}, {"9", "added"}}));
  // A new open reads the log as it is now: rows 2, 4 and 9. The count equals the earlier one, but
  // those three rows were 2, 3 and 9.
  ASSERT_TRUE(cursor_.Open("SELECT * FROM LOG"));
  EXPECT_EQ(cursor_.RecordCount(), 3);
}

TEST_P(AccessLayerTest, ResultsThatAreNotTableRowsAreReadOnly) {
  Run("INSERT INTO LOG (ID, IP) VALUES (1, 'a'), (2, 'a')");
  // An aggregate, a grouping, a join and an expression. The last also selects the plain column IP,
  // and adding or deleting is refused all the same.
  for (const char* query : {"SELECT count(*) AS n FROM LOG", "SELECT IP, count(*) FROM LOG GROUP BY IP",
                            "SELECT l.ID FROM LOG l JOIN LOG m ON l.ID = m.ID", "SELECT ID + 1 AS next, IP FROM LOG"}) {
    ASSERT_TRUE(cursor_.Open(query)) << query;
    EXPECT_FALSE(cursor_.AddNew()) << query;
    EXPECT_FALSE(cursor_.Delete()) << query;
    cursor_.Edit();
    EXPECT_FALSE(cursor_.SetInteger("ID", 5)) << query;
  }
  EXPECT_EQ(Stored("SELECT ID, IP FROM LOG ORDER BY ID"), (Rows{{"1", "a"}, {"2", "a"}}));
  // A column alias still writes to its column.
  ASSERT_TRUE(cursor_.Open("SELECT ID AS number FROM LOG WHERE ID = 2"));
  cursor_.Edit();
  ASSERT_TRUE(cursor_.SetInteger("number", 20));
  ASSERT_TRUE(cursor_.Update());
  EXPECT_EQ(Stored("SELECT ID FROM LOG ORDER BY ID"), (Rows{{"1"}, {"20"}}));
}

TEST_P(AccessLayerTest, HostTransactionsNestAndCloseCommitsThem) {
  connection_.BeginTransaction();
  connection_.BeginTransaction();
  Run("INSERT INTO LOG (ID) VALUES (1)");
  connection_.CommitTransaction();
  // The inner commit only ends the inner level, so the raw connection sees no row yet.
  EXPECT_EQ(Stored("SELECT count(*) FROM LOG"), (Rows{{"0"}}));  // only the outer commit writes
  connection_.CommitTransaction();
  EXPECT_EQ(Stored("SELECT count(*) FROM LOG"), (Rows{{"1"}}));
  connection_.CommitTransaction();  // nothing to commit: swallowed

  connection_.BeginTransaction();
  Run("INSERT INTO LOG (ID) VALUES (2)");
  // Closing inside an open transaction commits it, so row 2 is kept and the count becomes 2.
  connection_.Close();
  EXPECT_EQ(Stored("SELECT count(*) FROM LOG"), (Rows{{"2"}}));
}

TEST_P(AccessLayerTest, LearnsTablesCreatedThroughIt) {
  // This table did not exist when the log was opened. The date-time is put into canonical form
  // only if the library has since learned the declared type of each column.
  Run("CREATE TABLE visits (at DATETIME, note TEXT)");
  Run("INSERT INTO visits VALUES ('2024-3-5 1:2:3', '2024-3-5 1:2:3')");
  EXPECT_EQ(Stored("SELECT at, note FROM visits"), (Rows{{"2024-03-05 01:02:03", "2024-3-5 1:2:3"}}));
}

TEST_P(AccessLayerTest, LikeFollowsTheDialect) {
  Run("INSERT INTO RECORDLOG (ID, FileURL) VALUES (1, '/rec/cam_1/a.qiv'), (2, '/rec/camX1/a.qiv'), (3, "
      "'/REC/cam_1/b')");
  // [_] is a literal underscore, so camX1 does not match. Case is ignored, so '/REC/cam_1/b' does,
  // and rows 1 and 3 are marked.
  Run("UPDATE recordlog SET ErrorMark = TRUE WHERE FileUrl LIKE '/rec/cam[_]1/%'");
  EXPECT_EQ(Stored("SELECT ID FROM RECORDLOG WHERE ErrorMark = 1 ORDER BY ID"), (Rows{{"1"}, {"3"}}));
  // The statement itself reads cam\_1, with the backslash as its escape character. Only row 1 has
  // an 'a' after the folder, so row 3 stays marked.
  Run("UPDATE recordlog SET ErrorMark = FALSE WHERE FileUrl LIKE '/rec/cam\\_1/a%' ESCAPE '\\'");
  EXPECT_EQ(Stored("SELECT ID FROM RECORDLOG WHERE ErrorMark = 1 ORDER BY ID"), (Rows{{"3"}}));
}

// The engine's own LIKE: every pattern matches as the dialect says, on both
// back ends.
TEST_P(AccessLayerTest, LikeMatchesEveryPatternAsTheDialectSays) {
  int id = 0;
  // Each case gets its own row, numbered from 1 in table order. The second loop counts again from
  // 0 and must walk the cases in the same order to pair each pattern with its text.
  for (const LikeCase& c : kLikeCases) Run("INSERT INTO LOG (ID, IP) VALUES (" + std::to_string(++id) + ", " + QuoteText(c.text) + ")");
  id = 0;
  for (const LikeCase& c : kLikeCases) {
    // The ID condition holds the query to one row, so the count is 1 on a match and 0 otherwise,
    // whatever the other cases hold.
    const std::string query =
        "SELECT ID FROM LOG WHERE ID = " + std::to_string(++id) + " AND IP LIKE " + QuoteText(c.pattern);
    ASSERT_TRUE(cursor_.Open(query)) << query;
    EXPECT_EQ(cursor_.RecordCount(), c.matches ? 1 : 0) << c.pattern << " on " << c.text;
  }
}

LEDGERLY_ON_BOTH_BACK_ENDS(AccessLayerTest);

// A server that stops answering (its process for this connection halted):
// a call fails once the answer time-out has passed, never much later, and
// once the server answers again the next call connects anew.
TEST(ServerConnectionTest, GivesUpOnAServerThatStopsAnswering) {
  const std::string server = TestServer::Shared().NewLog();
  DbConnection connection;
  // One second in place of the default 30 keeps the test short and gives the bounds checked below.
  ASSERT_TRUE(connection.OpenServer(server, std::chrono::milliseconds(1000)));
  ASSERT_TRUE(connection.Execute("INSERT INTO LOG (ID) VALUES (1)"));
  const RawDatabase raw = RawDatabase::OnServer(server);
  const Rows others = raw.Rows(
      "SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()");
  // With exactly one other client session, its process must be the one serving the connection
  // under test. Any more and the wrong process might be halted, so the test stops here.
  ASSERT_EQ(others.size(), 1u);
  const pid_t writer = std::stoi(others[0][0]);
  ASSERT_EQ(::kill(writer, SIGSTOP), 0);
  // Lets the process go on however the test ends, even by a failed assertion. Declared after the
  // connection, it is destroyed first, so the process runs again before the connection closes. A
  // second SIGCONT to a running process does no harm.
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{writer};

  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection.Execute("INSERT INTO LOG (ID) VALUES (2)"));
  const auto waited = std::chrono::steady_clock::now() - begin;
  // The lower bound shows that the call really waited for its second, with some slack for timing.
  // The upper one shows that nothing waited again after the time-out.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  ::kill(writer, SIGCONT);
  // The time-out shut the old socket down, so this call has to make a new connection before it can
  // insert.
  EXPECT_TRUE(connection.Execute("INSERT INTO LOG (ID) VALUES (3)"));
  // The statement that timed out had reached the server, which may still run
  // it once it goes on: its outcome is the server's, the others are certain.
  const Rows stored = raw.Rows("SELECT ID FROM LOG WHERE ID <> 2 ORDER BY ID");
  EXPECT_EQ(stored, (Rows{{"1"}, {"3"}}));
}

}  // namespace
}  // namespace ledgerly::testing
