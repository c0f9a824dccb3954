// The recording readers over small files written into a temporary folder:
// index paths, file sizes, data-file headers and the index range search.
#include "common/recorded_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/tests/index_reference.h"
#include "common/tests/recording_bytes.h"
#include "common/testing/temp_folder.h"

namespace dvr::testing {
namespace {

// Checks the recording readers against real bytes on disk. A test builds headers or index records
// with the shared byte builders, writes them into its own TempFolder and hands the reader a
// data-file path. For the index searches only the .idx file beside that path is written, since the
// search derives its name from the data path. Outputs are often preset to values no case expects,
// so that a reader that fails to write them, or writes them when it must not, shows up.
std::string IndexPath(const std::string& dataPath) {
  char out[DVR_PATH_SIZE];
  IndexPathFor(dataPath.c_str(), out);
  return out;
}

TEST(IndexPathForTest, ReplacesOrAddsTheExtensionOfTheName) {
  EXPECT_EQ(IndexPath("/rec/ch01.qiv"), "/rec/ch01.idx");
  EXPECT_EQ(IndexPath("/rec/ch01"), "/rec/ch01.idx");
  // A dot in a folder name is not the start of an extension, so the new one is appended here.
  EXPECT_EQ(IndexPath("/rec.d/ch01"), "/rec.d/ch01.idx");
  // Only the part after the last dot is replaced; the earlier ".2011" belongs to the name.
  EXPECT_EQ(IndexPath("/rec/ch01.2011.qiv"), "/rec/ch01.2011.idx");
  EXPECT_EQ(IndexPath("ch01.qiv"), "ch01.idx");
  EXPECT_EQ(IndexPath(""), ".idx");
  // This path has 305 characters. The result is cut to DVR_PATH_SIZE - 1 of them to leave room for
  // the terminator, and the cut drops the extension altogether.
  const std::string longPath = "/" + std::string(300, 'd') + ".qiv";
  EXPECT_EQ(IndexPath(longPath), longPath.substr(0, DVR_PATH_SIZE - 1));
}

// A size of 0 covers an empty file, a missing file, a folder and a null path alike, so a caller
// cannot tell these apart from the result.
TEST(FileSizeTest, SizeOfRegularFilesOnly) {
  TempFolder folder;
  EXPECT_EQ(FileSize(folder.Write("a.qiv", std::vector<uint8_t>(1234)).c_str()), 1234u);
  EXPECT_EQ(FileSize(folder.Write("empty.qiv", {}).c_str()), 0u);
  EXPECT_EQ(FileSize(folder.Path("missing.qiv").c_str()), 0u);
  // An empty name gives the path of the temporary folder itself, which exists but is no regular
  // file.
  EXPECT_EQ(FileSize(folder.Path("").c_str()), 0u);
  EXPECT_EQ(FileSize(nullptr), 0u);
}

struct StampCase {
  uint32_t first;
  uint32_t last;
  uint32_t length;
};

TEST(ReadRecordingHeaderTest, ReadsStartTimeAndLengthFromTheStamps) {
  TempFolder folder;
  // With the last stamp at or above the first, the length is their difference: 40 - 10 = 30. For
  // 100 and 40 the table expects 0xFFFFFFFF - 100 + 40 = 4294967235, which is one less than plain
  // 32-bit subtraction gives. For 100 and 0 it expects 0xFFFFFFFF, not a difference.
  const StampCase cases[] = {{10, 40, 30}, {40, 40, 0}, {100, 40, 4294967235u}, {100, 0, 0xFFFFFFFFu}, {0, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (const StampCase& c : cases) {
    std::vector<uint8_t> file = RecordingHeader(Time(2011, 4, 17, 9, 5, 30), c.first, c.last);
    file.resize(file.size() + 1000, 0x11);  // media data after the header
    const std::string path = folder.Write("rec.qiv", file);
    SYSTEMTIME start{};
    // No case expects 1, so even the case with length 0 shows that the output was written.
    uint32_t length = 1;
    ASSERT_EQ(ReadRecordingHeader(path.c_str(), &start, &length), 1);
    EXPECT_EQ(length, c.length) << c.first << " " << c.last;
    EXPECT_EQ(start.wYear, 2011);
    EXPECT_EQ(start.wSecond, 30);
  }
}

TEST(ReadRecordingHeaderTest, FailsOnShortFilesAndInvalidStartTimes) {
  TempFolder folder;
  // These start values are the ones the last two checks look for after all the failing calls.
  SYSTEMTIME start = Time(1, 1, 1, 1, 1, 1);
  uint32_t length = 77;
  std::vector<uint8_t> header = RecordingHeader(Time(2011, 4, 17, 9, 5, 30), 1, 2);
  // The largest size, 79, is one byte short of the 80-byte header.
  for (size_t size : {size_t{0}, size_t{8}, size_t{79}}) {
    header.resize(size);
    EXPECT_EQ(ReadRecordingHeader(folder.Write("short.qiv", header).c_str(), &start, &length), 0) << size;
  }
  // The header has its full length here; month 13 alone makes it fail.
  const std::string bad = folder.Write("bad.qiv", RecordingHeader(Time(2011, 13, 17, 9, 5, 30), 1, 2));
  EXPECT_EQ(ReadRecordingHeader(bad.c_str(), &start, &length), 0);
  EXPECT_EQ(ReadRecordingHeader(folder.Path("missing.qiv").c_str(), &start, &length), 0);
  EXPECT_EQ(ReadRecordingHeader(folder.Path("").c_str(), &start, &length), 0);
  EXPECT_EQ(ReadRecordingHeader(nullptr, &start, &length), 0);
  // Failures leave the outputs alone.
  EXPECT_EQ(start.wYear, 1);
  EXPECT_EQ(length, 77u);
}

// An index of records at the given seconds past 10:00:00, each at offset
// 1000 × (position + 1).
std::vector<uint8_t> IndexAt(std::initializer_list<int> seconds) {
  std::vector<uint8_t> index;
  uint32_t offset = 1000;
  for (int s : seconds) {
    AppendIndexRecord(index, offset, Time(2011, 4, 17, 10, WORD(s / 60), WORD(s % 60)));
    offset += 1000;
  }
  return index;
}

struct Offsets {
  int result;
  uint32_t start;
  uint32_t end;
};

// Runs one search with outputs preset to 111 and 222. A search that finds nothing must store 0, so
// an output it left alone cannot pass for "not found".
Offsets Find(const std::string& dataPath, const SYSTEMTIME& from, bool hasEnd, const SYSTEMTIME& to) {
  Offsets offsets{-1, 111, 222};
  offsets.result = FindIndexOffsets(dataPath.c_str(), from, hasEnd, to, &offsets.start, &offsets.end);
  return offsets;
}

// Meant for 0 to 3599. A negative value would turn into a huge WORD, which is why the range test
// builds its time before 10:00:00 separately.
SYSTEMTIME At(int seconds) { return Time(2011, 4, 17, 10, WORD(seconds / 60), WORD(seconds % 60)); }

// Bounds are seconds past 10:00:00, and "to" has no effect when hasEnd is false. An expected
// offset of 0 means that no record qualified.
struct RangeCase {
  const char* what;
  int from;
  bool hasEnd;
  int to;
  uint32_t start;
  uint32_t end;
};

TEST(FindIndexOffsetsTest, FirstRecordAtOrAfterStartAndLastAtOrBeforeEnd) {
  TempFolder folder;
  // The records at seconds 0, 5 and 10 carry offsets 1000, 2000 and 3000. For the range 3 to 7,
  // the first record at or after 3 and the last at or before 7 are both the one at 5, so both
  // offsets are 2000.
  folder.Write("ch01.idx", IndexAt({0, 5, 10}));
  const std::string data = folder.Path("ch01.qiv");
  // The two bounds are searched independently. A range from 7 back to 3 therefore gives start 3000
  // and end 1000, and a range that lies before all records still gives a start offset but no end.
  const RangeCase cases[] = {
      {"inside", 3, true, 7, 2000, 2000},
      {"exact bounds", 5, true, 10, 2000, 3000},
      {"no end", 3, false, 0, 2000, 0},
      {"whole file", 0, true, 100, 1000, 3000},
      {"first record after the end", -1, true, -1, 1000, 0},
      {"start after every record", 11, true, 100, 0, 3000},
      {"start after every record, no end", 11, false, 0, 0, 0},
      {"end before start", 7, true, 3, 3000, 1000},
  };
  for (const RangeCase& c : cases) {
    // "-1" stands for a time before every record: 9:59:59.
    const SYSTEMTIME from = c.from < 0 ? Time(2011, 4, 17, 9, 59, 59) : At(c.from);
    const SYSTEMTIME to = c.to < 0 ? Time(2011, 4, 17, 9, 59, 59) : At(c.to);
    const Offsets found = Find(data, from, c.hasEnd, to);
    // The result is 1 in each case, even when no record qualifies: it tells that an index was
    // read, and the offsets tell what was found.
    EXPECT_EQ(found.result, 1) << c.what;
    EXPECT_EQ(found.start, c.start) << c.what;
    EXPECT_EQ(found.end, c.end) << c.what;
  }
}

TEST(FindIndexOffsetsTest, MissingIndexGivesZeroAndClearsOffsets) {
  TempFolder folder;
  // The result is 0 this time, yet both offsets are cleared from their presets, so they hold no
  // stale values after a failure.
  const Offsets found = Find(folder.Path("none.qiv"), At(0), true, At(10));
  EXPECT_EQ(found.result, 0);
  EXPECT_EQ(found.start, 0u);
  EXPECT_EQ(found.end, 0u);
  uint32_t start = 0;
  EXPECT_EQ(FindIndexOffsets(nullptr, At(0), false, At(0), &start, &start), 0);
}

TEST(FindIndexOffsetsTest, IndexEndsAtAPartialRecordOrAnInvalidTime) {
  TempFolder folder;
  const std::string data = folder.Path("ch01.qiv");

  // A partial record whose time would match is not a record.
  std::vector<uint8_t> partial = IndexAt({0, 5});
  std::vector<uint8_t> last = IndexAt({30});
  // 35 of 36 bytes are kept. The time occupies bytes 16 to 31 of a record, so it is complete in
  // the fragment and only the missing last byte disqualifies it.
  partial.insert(partial.end(), last.begin(), last.begin() + 35);
  folder.Write("ch01.idx", partial);
  Offsets found = Find(data, At(20), false, At(0));
  EXPECT_EQ(found.result, 1);
  // Had the fragment at second 30 counted, it would have been the first record at or after 20.
  EXPECT_EQ(found.start, 0u);

  // Reading stops at the first record with an invalid time, even when valid
  // records follow it.
  std::vector<uint8_t> garbage = IndexAt({0});
  // Hour 24 is what makes this record's time invalid.
  AppendIndexRecord(garbage, 9999, Time(2011, 4, 17, 24, 0, 0));
  std::vector<uint8_t> after = IndexAt({30});
  garbage.insert(garbage.end(), after.begin(), after.end());
  folder.Write("ch01.idx", garbage);
  found = Find(data, At(20), true, At(40));
  EXPECT_EQ(found.result, 1);
  // The valid record at second 30 would have set the start offset to 1000 if reading had gone on
  // past the invalid one.
  EXPECT_EQ(found.start, 0u);
  EXPECT_EQ(found.end, 1000u);

  // Bytes that are no index at all.
  folder.Write("ch01.idx", std::vector<uint8_t>(36 * 50, 0xFF));
  // Each time field reads as 65535, so the search stops at the first record. The file was opened
  // and read, hence the result 1.
  found = Find(data, At(0), true, At(40));
  EXPECT_EQ(found.result, 1);
  EXPECT_EQ(found.start, 0u);
  EXPECT_EQ(found.end, 0u);
}

TEST(FindIndexOffsetsTest, LongIndexIsSearchedAcrossReads) {
  // Sizes around the reader's chunks, with and without a partial record.
  TempFolder folder;
  const std::string data = folder.Path("day.qiv");
  for (int records : {4095, 4096, 4097, 8192, 20000}) {
    for (size_t tail : {size_t{0}, size_t{17}}) {
      std::vector<uint8_t> index;
      for (int i = 0; i < records; ++i) {
        // One record per second from midnight, so record i has time i and offset 10 × i. The
        // largest index, 20000 records, ends at 5:33:19 and stays within the day.
        AppendIndexRecord(index, uint32_t(i) * 10, Time(2011, 4, 17, WORD(i / 3600), WORD(i / 60 % 60), WORD(i % 60)));
      }
      index.resize(index.size() + tail, 0);
      folder.Write("day.idx", index);
      // The range starts 100 records before the end and stops one short of the last record, so the
      // end offset cannot come from simply taking the final record. It also stays clear of record
      // 0, whose offset 0 would look like "not found".
      const int from = records - 100;
      const int to = records - 2;
      const auto time = [](int i) { return Time(2011, 4, 17, WORD(i / 3600), WORD(i / 60 % 60), WORD(i % 60)); };
      Offsets found = Find(data, time(from), true, time(to));
      EXPECT_EQ(found.start, uint32_t(from) * 10) << records;
      EXPECT_EQ(found.end, uint32_t(to) * 10) << records;
      // Past the last record: the whole index is read and nothing found.
      found = Find(data, time(records), false, time(0));
      EXPECT_EQ(found.result, 1);
      EXPECT_EQ(found.start, 0u) << records;
    }
  }
}

TEST(FindIndexOffsetsTest, AgreesWithTheRuleForBoundsOfAnyFieldValues) {
  // Times that go back and repeat, as after a clock change, and range bounds
  // whose fields take values no valid time has.
  const WORD fieldValues[] = {0, 1, 2, 12, 13, 23, 24, 30, 31, 32, 59, 60, 255, 256, 9999, 10000, 65535};
  // The fixed seed repeats the same data on each run of a build, so the round and query in a
  // failure message identify the case.
  std::mt19937 random(12345);
  const auto pick = [&] { return fieldValues[random() % std::size(fieldValues)]; };
  // Draws valid times from a narrow span (two months, two days, two hours, three minutes), so that
  // bounds fall among the records instead of missing them all.
  const auto near = [&](WORD year) {
    return Time(year, WORD(1 + random() % 2), WORD(1 + random() % 2), WORD(random() % 2), WORD(random() % 3),
                WORD(random() % 60));
  };
  TempFolder folder;
  const std::string data = folder.Path("ch01.qiv");
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> index;
    // Offsets start at 1 because 0 stands for "not found".
    for (uint32_t i = 0; i < 40; ++i) AppendIndexRecord(index, i + 1, near(WORD(2011 + random() % 2)));
    folder.Write("ch01.idx", index);
    for (int query = 0; query < 40; ++query) {
      // Even queries take a start bound with arbitrary fields and each third query such an end
      // bound, so queries divisible by 6 have both.
      const SYSTEMTIME from = query % 2 ? near(2011) : Time(WORD(2011 + random() % 2), pick(), pick(), pick(), pick(), pick());
      const SYSTEMTIME to = query % 3 ? near(2012) : Time(WORD(2011 + random() % 2), pick(), pick(), pick(), pick(), pick());
      for (bool hasEnd : {false, true}) {
        // The reference works on the bytes in memory, while the reader goes through the file
        // written from the same bytes.
        const testing::ReferenceOffsets expected = testing::ReferenceIndexSearch(index, from, hasEnd, to);
        const Offsets found = Find(data, from, hasEnd, to);
        ASSERT_EQ(found.start, expected.start) << round << "/" << query;
        ASSERT_EQ(found.end, expected.end) << round << "/" << query;
      }
    }
  }
}

}  // namespace
}  // namespace dvr::testing
