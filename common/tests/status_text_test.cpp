// The status text parser: result codes per mode, the fields each mode fills,
// and texts that are damaged or odd in shape.
#include "common/status_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace dvr::testing {
namespace {

// Passes texts of "Key=value" lines to ParseStatusText and checks both the returned code and the
// target, whose type depends on the mode: a download status, a percentage, an event notice or a
// path buffer. A table covers the codes, and the tests after it cover the stored fields. Several
// tests pass one target through successive parses, so an expected value can stem from an earlier
// call and the order of the calls matters. Times built here have weekday and milliseconds 0,
// because they are compared byte by byte.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
}

// Compares all eight 16-bit fields, so weekday and milliseconds must match too, although the texts
// do not carry them.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Uses line feed as the delimiter, as most tests need. The parser gets a C string, so a NUL inside
// the text would end it.
int Parse(const std::string& text, int mode, void* target) { return ParseStatusText(text.c_str(), '\n', mode, target); }

// One text parsed in one mode. The mode also picks the target, so it must lie between 1 and 4.
struct ResultCase {
  const char* text;
  int mode;
  int expected;
};

// GoogleTest finds this overload through the namespace of ResultCase and uses it to show the
// parameter in its messages; without it the struct would be printed as raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << "mode " << c.mode << " \"" << c.text << "\""; }

class StatusResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(StatusResultTest, GivesTheResultOfTheLastStatusThatCounts) {
  const ResultCase& c = GetParam();
  DvrDownloadStatus download{};
  int32_t percent = 0;
  DvrEventNotice notice{};
  // For mode 4 the buffer must already hold the path to compare with; the "File.Path" rows match
  // its beginning when case is ignored.
  char path[DVR_PATH_SIZE] = "c:\\REC\\ch01_0902.qiv";
  // Indexed by mode, with slot 0 unused by the table. The targets are created anew for each row,
  // so rows cannot influence each other.
  void* targets[] = {nullptr, &download, &percent, &notice, path};
  EXPECT_EQ(ParseStatusText(c.text, '\n', c.mode, targets[c.mode]), c.expected) << c.text;
}

// The same word can give different codes: "error" is 0 in mode 1 but 2 in mode 2, and "normal" in
// mode 2 gives 1, the code "no_record_data" has. In mode 4 a matching path sets the result just as
// a status does, so the order of the lines decides between 3 and 7.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusResultTest,
    ::testing::Values(
        // Each status word in each mode that reads it.
        ResultCase{"Status=no_record_data", 1, 1}, ResultCase{"Status=no_record_data", 2, 1},
        ResultCase{"Status=no_record_data", 4, 1}, ResultCase{"Status=normal", 1, 2},
        ResultCase{"Status=normal", 2, 1}, ResultCase{"Status=normal", 4, 0}, ResultCase{"Status=error", 1, 0},
        ResultCase{"Status=error", 2, 2}, ResultCase{"Status=error", 4, 0}, ResultCase{"Status=hdd_no_size", 1, 3},
        ResultCase{"Status=hdd_no_size", 2, 3}, ResultCase{"Status=hdd_no_size", 4, 3},
        ResultCase{"Status=download_first", 2, 4}, ResultCase{"Status=download_switch_file", 4, 5},
        ResultCase{"Status=download_end", 1, 6},
        // Event notices ignore "Status" entirely.
        ResultCase{"Status=download_end", 3, 0}, ResultCase{"Status=no_record_data", 3, 0},
        // Keys and values without regard to case; a carriage return is part of the value.
        ResultCase{"STATUS=DOWNLOAD_END", 1, 6}, ResultCase{"Status=normal\r\nDVR.Percent=5", 1, 0},
        // Later words replace the result; unknown words leave it.
        ResultCase{"Status=download_first\nStatus=bogus\nStatus=", 1, 4},
        ResultCase{"Status=download_first\nStatus=normal", 1, 2},
        ResultCase{"File.Path=c:\\rec\\ch01\nStatus=hdd_no_size", 4, 3},
        ResultCase{"Status=hdd_no_size\nFile.Path=c:\\rec\\ch01", 4, 7},
        // Shapes that name nothing: no key, an over-long key, no '=', only delimiters.
        ResultCase{"=Status=normal", 1, 0}, ResultCase{"StatusStatusStatusSt=normal", 1, 0},
        ResultCase{"Status", 1, 0}, ResultCase{"\n\n\n", 1, 0}, ResultCase{" Status=normal", 1, 0}));

TEST(StatusTextTest, NoRecordDataEndsTheText) {
  DvrDownloadStatus download{};
  // If parsing went on, the second line would change the result to normal and the third would fill
  // serverTimeNormal.
  EXPECT_EQ(Parse("Status=no_record_data\nStatus=normal\nServer.Time=2011/4/17 9:05:30", kStatusDownload, &download),
            kStatusNoRecordData);
  EXPECT_EQ(download.status, kStatusNoRecordData);
  EXPECT_TRUE(Same(download.serverTimeNormal, SYSTEMTIME{}));

  int32_t percent = 3;
  // The earlier "error" has already set a result; "no_record_data" replaces it and still keeps the
  // percentage line from being read.
  EXPECT_EQ(Parse("Status=error\nStatus=no_record_data\nRepair.Percent=40", kStatusRepair, &percent),
            kStatusNoRecordData);
  EXPECT_EQ(percent, 3);

  char path[DVR_PATH_SIZE] = "/rec/ch01.qiv";
  // This path is a prefix of the target, so reading the line would have shortened the buffer to
  // "/rec/ch01".
  EXPECT_EQ(Parse("Status=no_record_data\nFile.Path=/rec/ch01", kStatusFileMatch, path), kStatusNoRecordData);
  EXPECT_STREQ(path, "/rec/ch01.qiv");
}

TEST(StatusTextTest, NullOrEmptyTextWritesNothing) {
  DvrDownloadStatus download{};
  // A marker that no status code in these tests uses, to show whether the status field was
  // written.
  download.status = 9;
  EXPECT_EQ(ParseStatusText(nullptr, '\n', kStatusDownload, &download), 0);
  EXPECT_EQ(ParseStatusText("", '\n', kStatusDownload, &download), 0);
  EXPECT_EQ(download.status, 9);
  // Only delimiters is not empty: the status byte is written.
  EXPECT_EQ(Parse("\n", kStatusDownload, &download), 0);
  EXPECT_EQ(download.status, 0);
}

TEST(StatusTextTest, UnknownModeOrNoTargetIsRejected) {
  DvrDownloadStatus download{};
  // Modes 0 and 5 lie just outside the valid range of 1 to 4.
  EXPECT_EQ(Parse("Status=normal", 0, &download), 0);
  EXPECT_EQ(Parse("Status=normal", 5, &download), 0);
  // The result is 0 even though the status word alone would give a code, so the target is needed
  // for the result as well.
  EXPECT_EQ(Parse("Status=normal", kStatusDownload, nullptr), 0);
}

TEST(StatusTextTest, DownloadFieldsDependOnTheStatusReachedSoFar) {
  // One structure serves all the parses below. A parse changes only the fields that belong to its
  // status and leaves the others with their earlier values, which the later checks rely on.
  DvrDownloadStatus download{};
  // Before any "Status" the server time has no place to go.
  EXPECT_EQ(Parse("Server.Time=2011/4/17 9:05:30\nDVR.Percent=50", kStatusDownload, &download), 0);
  EXPECT_TRUE(Same(download.serverTimeNormal, SYSTEMTIME{}));
  EXPECT_EQ(download.devicePercent, 0);

  // With status normal, the server time and the device percentage are stored, while the file path
  // and total time are ignored.
  EXPECT_EQ(Parse("Status=normal\nServer.Time=2011/4/17 9:05:30\nDVR.Percent=50\nFile.Path=/x\n"
                  "Download.TotalTime=2011/1/1 0:0:1",
                  kStatusDownload, &download),
            kStatusNormal);
  EXPECT_EQ(download.status, kStatusNormal);
  EXPECT_TRUE(Same(download.serverTimeNormal, Time(2011, 4, 17, 9, 5, 30)));
  EXPECT_EQ(download.devicePercent, 50);
  EXPECT_EQ(download.filePath[0], '\0');
  EXPECT_TRUE(Same(download.totalTime, SYSTEMTIME{}));

  // After "download_first" the same "Server.Time" key goes to serverTimeFirst, and path and total
  // time are now accepted. The percentage 70 is not, so 50 from the previous parse remains.
  EXPECT_EQ(Parse("Status=download_first\nFile.Path=/down/ch02.qiv\nDownload.TotalTime=0/0/0 1:30:0\n"
                  "Server.Time=2012/5/6 7:8:9\nDVR.Percent=70",
                  kStatusDownload, &download),
            kStatusDownloadFirst);
  EXPECT_STREQ(download.filePath, "/down/ch02.qiv");
  // A date of 0/0/0 is stored as it stands: the parser does not require a valid calendar date.
  EXPECT_TRUE(Same(download.totalTime, Time(0, 0, 0, 1, 30, 0)));
  EXPECT_TRUE(Same(download.serverTimeFirst, Time(2012, 5, 6, 7, 8, 9)));
  EXPECT_EQ(download.devicePercent, 50);

  // A file switch takes the new path but not the server time, so serverTimeFirst keeps its 2012
  // value.
  EXPECT_EQ(Parse("Status=download_switch_file\nFile.Path=/down/ch02_1.qiv\nServer.Time=2013/1/1 1:1:1",
                  kStatusDownload, &download),
            kStatusDownloadSwitchFile);
  EXPECT_STREQ(download.filePath, "/down/ch02_1.qiv");
  EXPECT_TRUE(Same(download.serverTimeFirst, Time(2012, 5, 6, 7, 8, 9)));

  // At the end only serverTimeEnd changes; the path of the last switch stays.
  EXPECT_EQ(Parse("Status=download_end\nServer.Time=2012/5/6 8:0:0\nFile.Path=/other", kStatusDownload, &download),
            kStatusDownloadEnd);
  EXPECT_TRUE(Same(download.serverTimeEnd, Time(2012, 5, 6, 8, 0, 0)));
  EXPECT_STREQ(download.filePath, "/down/ch02_1.qiv");
}

TEST(StatusTextTest, ValuesThatDoNotParseLeaveTheFieldAsItWas) {
  DvrDownloadStatus download{};
  download.devicePercent = 33;
  download.serverTimeNormal = Time(2000, 1, 2, 3, 4, 5);
  // A time needs all six numbers with their exact separators. Missing parts, dashes instead of
  // slashes and a space before a slash all make it fail.
  const char* badTimes[] = {"2011/4/17", "2011/4/17 9:05", "2011-4-17 9:05:30", "2011 /4/17 9:05:30", "", "x"};
  for (const char* bad : badTimes) {
    // The bad values do not affect the result, which comes from the status line alone.
    EXPECT_EQ(Parse(std::string("Status=normal\nServer.Time=") + bad + "\nDVR.Percent=abc", kStatusDownload, &download),
              kStatusNormal);
    EXPECT_TRUE(Same(download.serverTimeNormal, Time(2000, 1, 2, 3, 4, 5))) << bad;
    EXPECT_EQ(download.devicePercent, 33);
  }
  // Out-of-range numbers never trap: past int they are clamped, and a field
  // keeps their low 16 bits.
  EXPECT_EQ(Parse("Status=normal\nServer.Time=99999999999/70000/-1 0:0:0\nDVR.Percent=99999999999", kStatusDownload,
                  &download),
            kStatusNormal);
  EXPECT_EQ(download.devicePercent, INT32_MAX);
  // 70000 does not fit in 16 bits, so the month keeps 70000 - 65536 = 4464.
  EXPECT_EQ(download.serverTimeNormal.wMonth, static_cast<WORD>(70000));
}

TEST(StatusTextTest, LongValuesAreCutToTheirFields) {
  DvrDownloadStatus download{};
  // Filled without a terminator, so the comparison below also shows that the parser writes one
  // after the cut path.
  std::memset(download.filePath, 'z', sizeof download.filePath);
  const std::string longPath = "/" + std::string(600, 'p');
  EXPECT_EQ(Parse("Status=download_first\nFile.Path=" + longPath, kStatusDownload, &download), kStatusDownloadFirst);
  EXPECT_EQ(std::string(download.filePath), longPath.substr(0, DVR_PATH_SIZE - 1));

  // A value is at most 511 characters: a date pushed past that no longer parses.
  DvrEventNotice notice{};
  // The date has 17 characters, making 517 with the spaces. The cut at 511 leaves only "2011/4/17
  // 9", which lacks minutes and seconds.
  EXPECT_EQ(Parse("Time=" + std::string(500, ' ') + "2011/4/17 9:05:30", kStatusEvent, &notice), 0);
  EXPECT_TRUE(Same(notice.eventTime, SYSTEMTIME{}));
  // With 490 spaces the value has 507 characters and fits whole; the leading spaces do no harm.
  EXPECT_EQ(Parse("Time=" + std::string(490, ' ') + "2011/4/17 9:05:30", kStatusEvent, &notice), 0);
  EXPECT_TRUE(Same(notice.eventTime, Time(2011, 4, 17, 9, 5, 30)));
}

TEST(StatusTextTest, RepairModeReadsThePercentage) {
  int32_t percent = 7;
  EXPECT_EQ(Parse("Status=error\nRepair.Percent=40", kStatusRepair, &percent), kStatusNormal);
  EXPECT_EQ(percent, 40);
  // "none" is no number and "DVR.Percent" is not read in this mode, so 40 from the previous parse
  // stays.
  EXPECT_EQ(Parse("Repair.Percent=none\nDVR.Percent=90", kStatusRepair, &percent), 0);
  EXPECT_EQ(percent, 40);
}

TEST(StatusTextTest, EventModeFillsTimeAndChannelMask) {
  DvrEventNotice notice{};
  // Event mode returns 0 even when it fills fields, so the caller has to look at the notice
  // itself.
  EXPECT_EQ(Parse("Status=download_end\nChannel=0x0005\nTime=2011/4/17 10:0:0", kStatusEvent, &notice), 0);
  EXPECT_EQ(notice.channelMask, 5);
  EXPECT_EQ(notice.channelMaskPresent, 1);
  EXPECT_TRUE(Same(notice.eventTime, Time(2011, 4, 17, 10, 0, 0)));

  // "Server.Time" fills the same field as "Time". The mask keeps the low 16 bits, turning 0x1FFFF
  // into 0xFFFF.
  EXPECT_EQ(Parse("Server.Time=2012/1/2 3:4:5\nChannel=0x1FFFF", kStatusEvent, &notice), 0);
  EXPECT_TRUE(Same(notice.eventTime, Time(2012, 1, 2, 3, 4, 5)));
  EXPECT_EQ(notice.channelMask, 0xFFFF);

  // Without the "0x" prefix the mask is 0, yet a "Channel" line was read.
  for (const char* value : {"5", "0X5", "0x", " 0x5"}) {
    // Cleared for each value, since channelMaskPresent would otherwise still be 1 from the parse
    // before.
    notice = DvrEventNotice{};
    Parse(std::string("Channel=") + value, kStatusEvent, &notice);
    EXPECT_EQ(notice.channelMask, 0) << value;
    EXPECT_EQ(notice.channelMaskPresent, 1) << value;
  }
  // The reserved bytes stay as the caller cleared them.
  const DvrEventNotice zero{};
  EXPECT_EQ(std::memcmp(notice.reserved1, zero.reserved1, sizeof zero.reserved1), 0);
  EXPECT_EQ(notice.reserved2, 0);
}

TEST(StatusTextTest, FileMatchTakesTheNoticeSpellingOfAMatchingPath) {
  char path[DVR_PATH_SIZE] = "c:\\REC\\ch01_0902.qiv";
  // The notice path matches when it is a prefix of the target, ignoring case. The target then
  // takes the notice's text, losing both its own spelling and the "_0902.qiv" ending.
  EXPECT_EQ(Parse("File.Path=C:\\rec\\ch01", kStatusFileMatch, path), kStatusFileMatched);
  EXPECT_STREQ(path, "C:\\rec\\ch01");

  // The match above overwrote the buffer, so the full path is put back for the next checks.
  std::strcpy(path, "/rec/ch01_0902.qiv");
  EXPECT_EQ(Parse("File.Path=/rec/ch02", kStatusFileMatch, path), 0);
  // A notice path longer than the target cannot be its prefix, and a failed match leaves the
  // target unchanged.
  EXPECT_EQ(Parse("File.Path=/rec/ch01_0902.qiv.old", kStatusFileMatch, path), 0);
  EXPECT_STREQ(path, "/rec/ch01_0902.qiv");
  // An empty value is a prefix of every path.
  EXPECT_EQ(Parse("File.Path=", kStatusFileMatch, path), kStatusFileMatched);
  EXPECT_STREQ(path, "");
}

TEST(StatusTextTest, FileMatchStaysInsideATargetWithoutTerminator) {
  char path[DVR_PATH_SIZE];
  // No terminator anywhere in the buffer, so the comparison has to stop at the buffer's size.
  std::memset(path, 'a', sizeof path);
  EXPECT_EQ(Parse("File.Path=" + std::string(300, 'a'), kStatusFileMatch, path), 0);
  // The longest path that can be stored together with its terminator. The capitals show that the
  // stored text came from the notice.
  EXPECT_EQ(Parse("File.Path=" + std::string(DVR_PATH_SIZE - 1, 'A'), kStatusFileMatch, path), kStatusFileMatched);
  EXPECT_EQ(std::string(path), std::string(DVR_PATH_SIZE - 1, 'A'));
}

TEST(StatusTextTest, DelimiterRunsAndOtherDelimiters) {
  DvrDownloadStatus download{};
  // Leading, repeated and trailing delimiters make empty lines, which are skipped without ending
  // the parse.
  EXPECT_EQ(ParseStatusText(";;Status=normal;;;DVR.Percent=12;", ';', kStatusDownload, &download), kStatusNormal);
  EXPECT_EQ(download.devicePercent, 12);
  // With another delimiter a line feed still ends the value.
  EXPECT_EQ(ParseStatusText("Status=download_end\nrest", ';', kStatusDownload, &download), kStatusDownloadEnd);
  // A NUL delimiter makes the whole text one line.
  EXPECT_EQ(ParseStatusText("Status=download_end", '\0', kStatusDownload, &download), kStatusDownloadEnd);
}

}  // namespace
}  // namespace dvr::testing
