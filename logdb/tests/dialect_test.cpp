// The statement dialect: translation of statements, LIKE patterns, literals
// and date-time text.
#include <gtest/gtest.h>

#include "logdb/sql/date_time_text.h"
#include "logdb/sql/dialect_translator.h"
#include "logdb/sql/like_pattern.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/tests/support/example_catalog.h"
#include "logdb/tests/support/like_cases.h"

namespace ledgerly::testing {
namespace {

// Feeds short texts to the translator and its helpers and compares what comes back with exact
// expected values; no test here runs the SQL it gets. TranslateStatement takes a statement, the
// shared column catalog and optionally a target, and yields an empty optional for a refusal or a
// result carrying the SQL and facts about it. The catalog decides which quoted values count as
// date-times, so the expected texts depend on its tables, column types and column order. The later
// tests check the pieces one by one: LIKE matching, quoting, and date-time parsing and conversion.
const ColumnCatalog& TestCatalog() { return ExampleCatalog(); }

// Shared by the parameterised cases below and the server test, which loops over an array of its
// own.
struct TranslationCase {
  const char* statement;
  // Compared character for character, so spaces left where a token was removed count: taking the
  // star out of "DELETE * FROM" leaves two blanks.
  const char* expected;
};

class TranslationTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(TranslationTest, RewritesOnlyWhatTheDialectAdds) {
  // With no target argument the default one applies; the server's rewrites are tested separately.
  std::optional<Translation> translation = TranslateStatement(GetParam().statement, TestCatalog());
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(translation) << GetParam().statement;
  EXPECT_EQ(translation->sql, GetParam().expected);
}

// The column decides, not the look of the text. In the INSERT without a column list, '2024-3-5' is
// rewritten in second place, where the catalog has LogTime, but stays as it is in third place.
// Within one IN list each value is judged alone: '2024-1-1' gains its zeros and time while 'soon'
// stays.
INSTANTIATE_TEST_SUITE_P(
    Statements, TranslationTest,
    ::testing::Values(
        TranslationCase{"DELETE * FROM log WHERE ID < 5", "DELETE  FROM log WHERE ID < 5"},
        TranslationCase{"UPDATE ArrangeTime SET LastArrangeTime=#2024-3-5 7:05:09#",
                        "UPDATE ArrangeTime SET LastArrangeTime='2024-03-05 07:05:09'"},
        TranslationCase{"SELECT * FROM log WHERE LogTime >= #2024-3-5#",
                        "SELECT * FROM log WHERE LogTime >= '2024-03-05 00:00:00'"},
        // Quoted date-time text meets a DATETIME column: compared, reversed,
        // qualified, BETWEEN, IN, assigned.
        TranslationCase{"SELECT * FROM log WHERE LogTime > '2024-3-5 1:2:3'",
                        "SELECT * FROM log WHERE LogTime > '2024-03-05 01:02:03'"},
        TranslationCase{"SELECT * FROM recordlog WHERE '2024-1-1' < StartTime",
                        "SELECT * FROM recordlog WHERE '2024-01-01 00:00:00' < StartTime"},
        TranslationCase{"SELECT * FROM recordlog r WHERE r.StartTime <> '2024-1-1 0:0:0'",
                        "SELECT * FROM recordlog r WHERE r.StartTime <> '2024-01-01 00:00:00'"},
        TranslationCase{"SELECT * FROM recordlog WHERE StartTime NOT BETWEEN '2024-1-1' AND '2024-12-31 23:59:59'",
                        "SELECT * FROM recordlog WHERE StartTime NOT BETWEEN '2024-01-01 00:00:00' AND "
                        "'2024-12-31 23:59:59'"},
        TranslationCase{"SELECT * FROM recordlog WHERE StartTime IN ('2024-1-1', 'soon')",
                        "SELECT * FROM recordlog WHERE StartTime IN ('2024-01-01 00:00:00', 'soon')"},
        TranslationCase{"UPDATE recordlog SET StartTime='2024-2-3 4:5:6' WHERE ID=1",
                        "UPDATE recordlog SET StartTime='2024-02-03 04:05:06' WHERE ID=1"},
        // The same text meeting a TEXT column, or not a valid date-time, stays.
        TranslationCase{"SELECT * FROM log WHERE IP = '2024-3-5 1:2:3'",
                        "SELECT * FROM log WHERE IP = '2024-3-5 1:2:3'"},
        TranslationCase{"SELECT * FROM log WHERE LogTime = '2024-13-5'",
                        "SELECT * FROM log WHERE LogTime = '2024-13-5'"},
        TranslationCase{"SELECT * FROM log WHERE LogTime = 'it''s 2024-1-1'",
                        "SELECT * FROM log WHERE LogTime = 'it''s 2024-1-1'"},
        // INSERT: by the column list, or by the table's column order without one.
        TranslationCase{"INSERT INTO LOG (ID,LogTime,Event,IP) VALUES(1,'2024-3-5 14:3:7','Login', '2024-1-1')",
                        "INSERT INTO LOG (ID,LogTime,Event,IP) VALUES(1,'2024-03-05 14:03:07','Login', '2024-1-1')"},
        TranslationCase{"insert into log values (1, '2024-3-5', '2024-3-5', 'x'), (2, '2024-3-6', 'y', 'z')",
                        "insert into log values (1, '2024-03-05 00:00:00', '2024-3-5', 'x'), "
                        "(2, '2024-03-06 00:00:00', 'y', 'z')"},
        // Booleans; quoted text, quoted names and comments are never touched.
        TranslationCase{"UPDATE recordlog SET ErrorMark = TRUE WHERE ErrorMark = false",
                        "UPDATE recordlog SET ErrorMark = 1 WHERE ErrorMark = 0"},
        TranslationCase{"SELECT 'TRUE', \"TRUE\", [#1#] FROM log -- #not a date# TRUE",
                        "SELECT 'TRUE', \"TRUE\", [#1#] FROM log -- #not a date# TRUE"},
        TranslationCase{"SELECT * FROM log;;", "SELECT * FROM log;;"}));

// For the server: names in lower case, its own comparison, LIKE as its
// case-blind regular expression match, its declared types and the hidden row
// identity of a new table, a name for the counted subquery.
TEST(TranslationTest, RewritesForTheServer) {
  // The LIKE rows show the pattern conversion: in 'a.b[_]%' the dot is escaped to match only a
  // dot, the bracket set stays a set, % becomes .* and ^ and $ are added because LIKE must match
  // the whole text. With ESCAPE '!', the pair !% becomes an escaped percent sign and the clause
  // itself disappears, leaving two blanks at the end.
  const TranslationCase cases[] = {
      {"SELECT \"LogTime\", [IP], `Event` FROM \"LOG\" WHERE ID == 1",
       "SELECT \"logtime\", \"ip\", \"event\" FROM \"log\" WHERE ID = 1"},
      {"SELECT * FROM log WHERE IP LIKE 'a.b[_]%' AND IP NOT LIKE 'it''s'",
       "SELECT * FROM log WHERE IP ~* '^a\\.b[\\_].*$' AND IP  !~* '^it\\''s$'"},
      {"SELECT * FROM log WHERE IP LIKE 'a!%' ESCAPE '!'", "SELECT * FROM log WHERE IP ~* '^a\\%$'  "},
      {"CREATE TABLE visits (at DATETIME, n INTEGER, seen BOOLEAN)",
       "CREATE TABLE visits (at ledgerly_datetime, n bigint, seen ledgerly_boolean, _rowid_ bigint GENERATED ALWAYS "
       "AS IDENTITY PRIMARY KEY)"},
      {"UPDATE log SET LogTime = #2024-3-5# WHERE TRUE", "UPDATE log SET LogTime = '2024-03-05 00:00:00' WHERE 1"},
  };
  for (const TranslationCase& c : cases) {
    std::optional<Translation> translation = TranslateStatement(c.statement, TestCatalog(), SqlTarget::kServer);
    ASSERT_TRUE(translation) << c.statement;
    EXPECT_EQ(translation->sql, c.expected);
  }
  // The counting query drops ORDER BY, since the order of rows cannot change their number.
  EXPECT_EQ(TranslateStatement("SELECT ID FROM log ORDER BY ID", TestCatalog(), SqlTarget::kServer)->countSql,
            "SELECT count(*) FROM (SELECT ID FROM log) AS counted");
  // The server takes a quoted pattern only.
  EXPECT_FALSE(TranslateStatement("SELECT * FROM log WHERE IP LIKE Event", TestCatalog(), SqlTarget::kServer));
  // An escape must be a single character, so 'xy' refuses the whole statement.
  EXPECT_FALSE(TranslateStatement("SELECT * FROM log WHERE IP LIKE 'a' ESCAPE 'xy'", TestCatalog(), SqlTarget::kServer));
}

TEST(TranslationTest, RefusesWhatIsNotOneStatement) {
  // Covers nothing to run, a quote, bracket, date or comment left open, an impossible date between
  // # signs, and a second statement after the semicolon. A bad date in ordinary quotes is no
  // reason to refuse: '2024-13-5' passes through unchanged above, as do trailing semicolons.
  for (const char* statement : {"", "   -- only a comment", "SELECT 'open", "SELECT [open FROM log",
                                "SELECT * FROM log WHERE LogTime > #2024-1-1", "SELECT /* open",
                                "SELECT * FROM log WHERE LogTime = #2024-13-1#",
                                "SELECT * FROM log WHERE LogTime = #2024-2-30#",
                                "SELECT * FROM log WHERE LogTime = #x#", "DELETE FROM log; DROP TABLE log"}) {
    EXPECT_FALSE(TranslateStatement(statement, TestCatalog())) << statement;
  }
}

TEST(TranslationTest, FindsTheTableOfASingleTableSelect) {
  struct Case {
    const char* statement;
    const char* table;  // empty: not a single-table select
  };
  // The name comes back as written, without schema qualifier, brackets or alias: main.LOG l gives
  // LOG. A subquery in WHERE does not count as a second table, but a join, a comma list, DISTINCT,
  // GROUP BY, UNION or a subquery in FROM leaves no single table.
  const Case cases[] = {
      {"SELECT * FROM log ORDER BY ID", "log"},
      {"select ID, IP from main.LOG l where ID IN (SELECT ID FROM recordlog)", "LOG"},
      {"SELECT * FROM [RECORDLOG] AS r LIMIT 3", "RECORDLOG"},
      {"SELECT * FROM log, recordlog", ""},
      {"SELECT * FROM log JOIN recordlog ON log.ID = recordlog.ID", ""},
      {"SELECT DISTINCT IP FROM log", ""},
      {"SELECT IP, count(*) FROM log GROUP BY IP", ""},
      {"SELECT * FROM log UNION SELECT * FROM log", ""},
      {"SELECT * FROM (SELECT * FROM log)", ""},
      {"DELETE FROM log", ""},
  };
  for (const Case& c : cases) {
    std::optional<Translation> translation = TranslateStatement(c.statement, TestCatalog());
    ASSERT_TRUE(translation) << c.statement;
    // value_or turns a missing name into "", so one comparison serves both kinds of case.
    EXPECT_EQ(translation->singleTable.value_or(""), c.table) << c.statement;
  }
  // The row identity goes in front of the selected columns, and the rest of the statement, ORDER
  // BY included, stays.
  EXPECT_EQ(TranslateStatement("SELECT * FROM log ORDER BY ID", TestCatalog())->sqlWithRowIdentity,
            "SELECT _rowid_, * FROM log ORDER BY ID");
}

TEST(TranslationTest, TellsWhenTheSchemaChanges) {
  // Keywords count in either case.
  EXPECT_TRUE(TranslateStatement("create table t (a INTEGER)", TestCatalog())->changesSchema);
  EXPECT_TRUE(TranslateStatement("DROP TABLE t", TestCatalog())->changesSchema);
  // CREATE inside quoted text is data, not a keyword.
  EXPECT_FALSE(TranslateStatement("UPDATE log SET IP = 'CREATE'", TestCatalog())->changesSchema);
}

TEST(LikePatternTest, MatchesTheDialectsPatterns) {
  // The table of cases lives in a support header; the pattern and text in the message tell which
  // one failed.
  for (const LikeCase& c : kLikeCases) {
    EXPECT_EQ(LikeMatches(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
  }
  // The third argument names the escape character. The C++ literal holds one backslash, so the
  // pattern is a\%b and its percent sign stands for itself.
  EXPECT_TRUE(LikeMatches("a\\%b", "a%b", '\\'));
  // An unescaped % would match the x here.
  EXPECT_FALSE(LikeMatches("a\\%b", "axb", '\\'));
}

TEST(SqlLiteralsTest, QuotesAndEscapes) {
  // Each of the three apostrophes is doubled to make six, and the enclosing pair brings the total
  // to eight.
  EXPECT_EQ(QuoteText("it's ''"), "'it''s '''''");
  // Names follow the same doubling rule, with double quotes.
  EXPECT_EQ(QuoteName("a\"b"), "\"a\"\"b\"");
  // The apostrophe comes back single: this builds a pattern, not a literal, and quoting is
  // QuoteText's work.
  EXPECT_EQ(LikePrefixPattern("D'V_R%[1"), "D'V[_]R[%][[]1%");
  // The pattern matches the prefix literally, and only it.
  EXPECT_TRUE(LikeMatches(LikePrefixPattern("A_1%"), "a_1%0"));
  // As a wildcard the underscore would match the B.
  EXPECT_FALSE(LikeMatches(LikePrefixPattern("A_1"), "AB1"));
  for (const char* plain : {"LOG", "record_log2", "_"}) EXPECT_TRUE(IsPlainIdentifier(plain)) << plain;
  // Refused are the empty name, punctuation, blanks, brackets and letters outside ASCII, here an o
  // with umlaut in UTF-8.
  for (const char* other : {"", "log;", "a b", "log--", "[log]", "l\xC3\xB6g"}) {
    EXPECT_FALSE(IsPlainIdentifier(other)) << other;
  }
}

TEST(DateTimeTextTest, ParsesWithOrWithoutLeadingZeros) {
  struct Case {
    const char* text;
    // Empty when the text must be refused rather than adjusted to a nearby date.
    std::optional<DateTime> value;
  };
  const Case cases[] = {
      {"2024-3-5 7:5:9", DateTime{2024, 3, 5, 7, 5, 9}},
      {"2024-03-05 07:05:09", DateTime{2024, 3, 5, 7, 5, 9}},
      {" 2024-3-5 7:05 ", DateTime{2024, 3, 5, 7, 5, 0}},
      {"2024-3-5", DateTime{2024, 3, 5, 0, 0, 0}},
      {"0-1-1 0:0:0", DateTime{0, 1, 1, 0, 0, 0}},
      // A day the month has: leap days only in leap years (year 0 is one).
      {"2024-2-29", DateTime{2024, 2, 29, 0, 0, 0}},
      {"2000-02-29 00:00:00", DateTime{2000, 2, 29, 0, 0, 0}},
      {"0-2-29", DateTime{0, 2, 29, 0, 0, 0}},
      {"2008-2-31 23:59:59", std::nullopt},
      {"2024-02-30 10:00:00", std::nullopt},
      {"2023-2-29", std::nullopt},
      {"1900-2-29", std::nullopt},
      {"2024-4-31", std::nullopt},
      {"2024-01-01 25:00:00", std::nullopt},
      {"2024-13-5", std::nullopt},
      {"2024-3-5 24:0:0", std::nullopt},
      {"2024-3-5 1:2:60", std::nullopt},
      {"10000-1-1", std::nullopt},
      {"2024-3-5T1:2:3", std::nullopt},
      {"2024-3-5 1", std::nullopt},
      {"today", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateTimeText(c.text), c.value) << c.text;
}

TEST(DateTimeTextTest, ConvertsToAndFromSystemTime) {
  // The year is padded to four digits, so year 5 becomes 0005 and the text keeps its fixed width.
  EXPECT_STREQ(FormatCanonical({5, 1, 2, 3, 4, 5}).data(), "0005-01-02 03:04:05");
  const SYSTEMTIME time = ToSystemTime({2024, 3, 5, 14, 3, 7});
  EXPECT_EQ(time.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(time.wMilliseconds, 0);
  // ToSystemTime accepts a day the month lacks and counts on from there: February 2008 has 29
  // days, so its 31st falls on the weekday of 2 March.
  EXPECT_EQ(ToSystemTime({2008, 2, 31, 0, 0, 0}).wDayOfWeek, ToSystemTime({2008, 3, 2, 0, 0, 0}).wDayOfWeek);
  // The third field of SYSTEMTIME is the weekday and the fourth the day, so these are month 13, 30
  // February, 29 February in a common year, and hour 25.
  for (SYSTEMTIME invalid : {SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2024, 2, 0, 30, 0, 0, 0, 0},
                             SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2024, 6, 0, 1, 25, 0, 0, 0}}) {
    EXPECT_FALSE(FromSystemTime(invalid)) << invalid.wYear << "-" << invalid.wMonth << "-" << invalid.wDay;
  }
  // Weekday 6 contradicts the date, a Tuesday, and is ignored; the 999 milliseconds are cut off,
  // not rounded up to second 8.
  SYSTEMTIME withExtras{2024, 3, 6, 5, 14, 3, 7, 999};
  EXPECT_EQ(FromSystemTime(withExtras), (DateTime{2024, 3, 5, 14, 3, 7}));
}

}  // namespace
}  // namespace ledgerly::testing
