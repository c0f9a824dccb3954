// What a player makes of the file it is given: the range its offsets name,
// a file that grows while it plays, and files that are damaged, cut or no
// recording at all, which are refused or reported, never a crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "dvr/recording_media.h"
#include "engine/src/media/recording_reader.h"
#include "engine/src/media/recording_source.h"
#include "engine/src/playback/file_open.h"
#include "engine/tests/support/engine_probe.h"
#include "engine/tests/support/file_bytes.h"
#include "engine/tests/support/made_recordings.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

// Gives an empty list when the index file can't be opened, so callers assert the size before they
// subscript the result.
std::vector<DvrIndexRecord> IndexOf(const std::string& dataPath) {
  std::unique_ptr<FileSource> index = FileSource::Open(IndexPathOf(dataPath));
  return index ? ReadIndexRecords(*index, 100000) : std::vector<DvrIndexRecord>{};
}

// The offsets found count from the start of the file, its header included, so the damage makers
// below use them directly as positions in the bytes.
std::vector<FrameEntry> RecordsOf(const std::vector<uint8_t>& bytes) {
  MemorySource source(bytes);
  std::vector<FrameEntry> frames;
  ScanFrames(source, DVR_RECORDING_HEADER_SIZE, frames, 1u << 20);
  return frames;
}

class PlayerFilesTest : public ::testing::Test {
 protected:
  std::string Copy(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = made_.Folder() + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  // A picture whose number could not be read becomes 0xFFFF instead of being dropped, so the range
  // and order checks fail on it rather than pass over it.
  std::vector<uint16_t> Numbers(int index) {
    std::vector<uint16_t> numbers;
    for (const DeliveredFrame& frame : probe_.Frames(index)) numbers.push_back(frame.number.value_or(0xFFFF));
    return numbers;
  }

  // Declared before probe_, so it is destroyed after it: the engine goes first, while the
  // recordings' owner still exists.
  MadeRecordings made_;
  EngineProbe probe_;
};

TEST_F(PlayerFilesTest, ARangeRunsFromItsFirstSecondsFirstPictureToItsLastSecondsLast) {
  // Ten seconds from 14:03:07: the index names each second's first picture.
  const std::string path = made_.Make({.codec = DVR_MEDIA_CODEC_H264, .pictures = 250, .keyEvery = 25});
  const std::vector<DvrIndexRecord> index = IndexOf(path);
  ASSERT_GE(index.size(), 10u);
  // Each offset names the first picture of its second: index[2] picture 50, index[5] picture 125.
  // The end takes in its whole second, so the last picture is 125 + 24 = 149.
  ASSERT_EQ(probe_.Open(1, path, {.startOffset = index[2].offset, .endOffset = index[5].offset, .level = 2}), 1);
  ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
  const std::vector<uint16_t> numbers = Numbers(1);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 50);  // 14:03:09.000
  EXPECT_EQ(numbers.back(), 149);  // 14:03:12.960
  // Only the bounds are checked, not the count, because a fast level may leave pictures out
  // between the first and the last.
  for (uint16_t n : numbers) EXPECT_TRUE(n >= 50 && n <= 149) << n;
  // Progress is measured over the range: picture 149 is far from the end of the 250, yet it stands
  // at 100.
  EXPECT_EQ(probe_.Frames(1).back().progress, 100);

  // An end before the start plays nothing; an offset inside a record is refused.
  ASSERT_EQ(probe_.Open(2, path, {.startOffset = index[5].offset, .endOffset = index[2].offset}), 1);
  // A reversed range is no error at open. It opens, then reports its end without a picture.
  ASSERT_TRUE(probe_.WaitForNotice(2, DVR_ENGINE_FILE_END, 2s));
  EXPECT_EQ(probe_.FrameCount(2), 0u);
  EXPECT_EQ(probe_.Open(3, path, {.startOffset = index[2].offset + 1}), 0);
  EXPECT_EQ(probe_.Open(3, path, {.endOffset = 7}), 0);
}

TEST_F(PlayerFilesTest, AFileBeingRecordedIsFollowedUntilItStopsGrowing) {
  const std::vector<uint8_t> whole = ReadBytes(made_.Make({.pictures = 60}));
  const size_t cut = whole.size() * 2 / 5 + 7;  // inside a record
  // The rest is appended later from the same position, so the torn record becomes whole again.
  const std::string path = Copy("growing.qiv", {whole.begin(), whole.begin() + long(cut)});
  ASSERT_EQ(DvrPlaybackEngineSetTimeouts(probe_.engine(), 1000, 700), 1);
  ASSERT_EQ(probe_.Open(1, path, {.recording = true, .level = 2}), 1);
  ASSERT_TRUE(probe_.WaitFor([&] { return probe_.FrameCount(1) > 0; }, 2s));
  // Two fifths of 60 pictures is about 24, or 960 ms of recording, which level 2 plays in about
  // 240 ms. The sleep must stay shorter than the engine's wait for growth, or the end is reported
  // before the rest is appended.
  std::this_thread::sleep_for(300ms);  // it waits at the edge of what is written
  // The half-written record at the edge must count neither as damage nor as the end.
  EXPECT_TRUE(probe_.Notices(1).empty());
  AppendBytes(path, {whole.begin() + long(cut), whole.end()});
  ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
  const std::vector<uint16_t> numbers = Numbers(1);
  EXPECT_EQ(numbers.back(), 59);
  // Gaps are allowed at this speed; a repeat or a step back across the join is not.
  for (size_t k = 1; k < numbers.size(); ++k) EXPECT_GT(numbers[k], numbers[k - 1]);
}

// A copy of a good recording, changed; what opening and playing it gives.
struct Damage {
  const char* name;
  std::vector<uint8_t> (*make)(const std::vector<uint8_t>& good);
  // When false, notice and level are not used.
  bool opens;        // false: refused at open
  long notice;       // the notice it ends with when it opens
  int level = 4;     // how fast it is played: a picture left out is not read
};

std::vector<uint8_t> Empty(const std::vector<uint8_t>&) { return {}; }
std::vector<uint8_t> HalfHeader(const std::vector<uint8_t>& g) { return {g.begin(), g.begin() + 40}; }
// The seed is fixed, so each run gets the same bytes and a failure can be repeated. The size stays
// that of the good file, so length alone can't explain a refusal.
std::vector<uint8_t> Garbage(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> bytes(g.size());
  uint32_t state = 12345;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}
std::vector<uint8_t> WrongMagic(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> bytes = g;
  // Flips a single bit and leaves the rest good, so only the check of the magic can refuse the
  // file.
  bytes[3] ^= 0x20;
  return bytes;
}
std::vector<uint8_t> GarbageAfterHeader(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> bytes = Garbage(g);
  std::copy(g.begin(), g.begin() + DVR_RECORDING_HEADER_SIZE, bytes.begin());
  return bytes;
}
// Keeps the first record's header and ten bytes after it. Damage this early is refused at open,
// while damage further on is met in play and reported.
std::vector<uint8_t> FirstRecordTorn(const std::vector<uint8_t>& g) {
  return {g.begin(), g.begin() + DVR_RECORDING_HEADER_SIZE + DVR_MEDIA_FRAME_HEADER_SIZE + 10};
}
// No record left in the file is torn, yet the missing half must still be reported as a fault, not
// as a normal end.
std::vector<uint8_t> CutHalfway(const std::vector<uint8_t>& g) {
  const std::vector<FrameEntry> records = RecordsOf(g);
  return {g.begin(), g.begin() + long(records[records.size() / 2].offset)};  // on a record boundary
}
std::vector<uint8_t> RecordHeaderOverwritten(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> bytes = g;
  const std::vector<FrameEntry> records = RecordsOf(g);
  // The file keeps its length and the records behind stay intact; only the start of one header is
  // lost.
  std::memset(bytes.data() + records[records.size() / 2].offset, 0xA5, 12);
  return bytes;
}
std::vector<uint8_t> PayloadChanged(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> bytes = g;
  const FrameEntry fifth = RecordsOf(g)[5];
  // Headers and lengths stay right, so the fault shows only when the payload itself is read. XOR
  // with 0xFF changes the byte whatever it was.
  bytes[fifth.offset + DVR_MEDIA_FRAME_HEADER_SIZE + fifth.payloadLength / 2] ^= 0xFF;
  return bytes;
}

TEST_F(PlayerFilesTest, DamagedFilesAreRefusedOrReportedAsFaulty) {
  const std::vector<uint8_t> good = ReadBytes(made_.Make({.pictures = 100}));
  const Damage cases[] = {
      {"empty", Empty, false, 0},
      {"half a header", HalfHeader, false, 0},
      {"garbage", Garbage, false, 0},
      {"no recording's magic", WrongMagic, false, 0},
      {"garbage after the header", GarbageAfterHeader, false, 0},
      {"the first record torn", FirstRecordTorn, false, 0},
      {"cut halfway", CutHalfway, true, DVR_ENGINE_FILE_FAULTY},
      {"a record header overwritten", RecordHeaderOverwritten, true, DVR_ENGINE_FILE_FAULTY},
      {"a payload changed", PayloadChanged, true, DVR_ENGINE_FILE_FAULTY, 0},
  };
  int index = 0;
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    // Slots run from 1 to 16 and then start over. The nine cases take 1 to 9, so none rewrites a
    // file that an earlier slot may still have open.
    index = index % 16 + 1;
    const std::string path = Copy(std::string("damaged") + std::to_string(index) + ".qiv", damage.make(good));
    probe_.Forget(index);
    ASSERT_EQ(probe_.Open(index, path), damage.opens ? 1 : 0);
    if (!damage.opens) {
      EXPECT_TRUE(probe_.StaysQuiet(index, 50ms));  // a refused open calls nothing back
      continue;
    }
    // The payload case runs at level 0, since a faster level could skip the changed picture and
    // never meet the fault.
    ASSERT_EQ(probe_.Control(index, 0, 0, damage.level), 1);
    ASSERT_TRUE(probe_.WaitForNotice(index, damage.notice, 5s));
    // Everything before the damage was shown, and nothing is reported twice.
    EXPECT_GT(probe_.FrameCount(index), 0u);
    EXPECT_EQ(probe_.Notices(index).size(), 1u);
    EXPECT_NE(probe_.Notices(index)[0].text.find("Status=error\n"), std::string::npos);
  }
}

TEST_F(PlayerFilesTest, AnIndexThatIsDamagedOrMissingLeavesTheEndOffsetsPictureLast) {
  const std::string path = made_.Make({.pictures = 100});
  // Read before the loop overwrites the index file, because all the cases open with these offsets.
  const std::vector<DvrIndexRecord> index = IndexOf(path);
  ASSERT_GE(index.size(), 4u);
  const std::vector<uint8_t> indexBytes = ReadBytes(IndexPathOf(path));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    // With a usable index the end second plays out to picture 99. Without its fourth record, the
    // one for index[3], play ends on picture 75, which the end offset itself names.
    uint16_t last;
  } cases[] = {
      {"whole", indexBytes, 99},                                                   // second 3 ends at picture 99
      {"cut inside its fourth record", {indexBytes.begin(), indexBytes.begin() + 3 * 36 + 20}, 75},
      {"empty", {}, 75},
      {"garbage", Garbage(indexBytes), 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(IndexPathOf(path), c.bytes);
    // Every case uses slot 1, so without this an earlier case's end notice would satisfy the wait
    // below.
    probe_.Forget(1);
    ASSERT_EQ(probe_.Open(1, path, {.startOffset = index[1].offset, .endOffset = index[3].offset, .level = 4}), 1);
    ASSERT_TRUE(probe_.WaitForNotice(1, DVR_ENGINE_FILE_END, 5s));
    // The start needs no index: its offset leads straight to picture 25 in every case.
    EXPECT_EQ(Numbers(1).front(), 25);
    EXPECT_EQ(Numbers(1).back(), c.last);
  }
}

}  // namespace
}  // namespace dvrengine::testing
