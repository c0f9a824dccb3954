// Names a device or host sends become file names that stay inside the
// recording folder, and recordings that start in the same second do not
// overwrite each other.
#include <gtest/gtest.h>

#include <filesystem>

#include "recorder/src/files/recording_paths.h"
#include "recorder/src/files/safe_names.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

TEST(SafeNamesTest, OnlySafeBytesStay) {
  struct Case {
    std::string raw;
    size_t maxBytes;
    std::string expected;
  };
  // Each unwanted byte becomes one underscore, dots and blanks are trimmed from both ends, and the
  // fallback is used when nothing is left. So "../../etc/passwd" turns into ".._.._etc_passwd" and
  // then loses its two leading dots. The limit counts bytes but does not split a character: of
  // three two-byte characters, a limit of 5 keeps two, which is 4 bytes.
  const Case cases[] = {
      {"Front door", 64, "Front door"},
      {"../../etc/passwd", 64, "_.._etc_passwd"},
      {"a/b\\c:d*e?f\"g<h>i|j", 64, "a_b_c_d_e_f_g_h_i_j"},
      {"line\nbreak\ttab\x7f", 64, "line_break_tab_"},
      {"..", 64, "fallback"},
      {" . . ", 64, "fallback"},
      {"", 64, "fallback"},
      {".hidden", 64, "hidden"},
      {"name. ", 64, "name"},
      {"Caf\xc3\xa9 \xe2\x9c\x93", 64, "Caf\xc3\xa9 \xe2\x9c\x93"},      // valid UTF-8 stays
      {"\xff\xfe", 64, "__"},                                           // invalid UTF-8 does not
      {"a\xc3", 64, "a_"},                                              // nor a cut-off sequence
      {"\xc0\xaf", 64, "__"},                                           // nor an overlong '/'
      {"\xed\xa0\x80", 64, "___"},                                      // nor a surrogate
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 5, "\xc3\xa9\xc3\xa9"},              // cut between sequences
      {"abcdefgh", 3, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.raw, c.maxBytes, "fallback"), c.expected) << c.raw;
}

TEST(SafeNamesTest, EveryPathFitsTheReadersBuffers) {
  // The longest case: a folder name of full length, a device name and a title longer than a path
  // has room for, and large numbers at the end. The equality at the end of the test shows that the
  // 200-byte device name was cut exactly to its limit.
  const std::string folder(kMaxRecordFolderBytes, 'f');
  const std::string deviceFolder = DeviceFolderPath("/" + folder, std::string(200, 'd'));
  const std::string base = RecordingBasePath(deviceFolder, std::string(300, 'n'), Time(2024, 3, 5, 14, 3, 7), 99);
  EXPECT_LE(PartDataPath(base, 999999).size(), kMaxPathBytes);
  EXPECT_EQ(std::filesystem::path(deviceFolder).filename().string().size(), kMaxDeviceFolderBytes);
}

TEST(SafeNamesTest, DeviceNamesNeverLeaveTheRecordingFolder) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, "../../outside", "../../../evil/../x", 1), 1);
  harness.HandOver(1, Script({.frames = 5}));
  ASSERT_EQ(recorder.Stop(1), 1);
  ASSERT_EQ(recorder.Initial(2, "/abs/olute", "", 1), 1);
  ASSERT_EQ(recorder.UpdateTitle(2, "title/with/slashes"), 1);  // names the next recording
  // Session 2 has been recording since login under its fallback name Live2. This start answers 1
  // but begins no second recording, so the new title appears in none of the files expected below.
  ASSERT_EQ(recorder.Start(2), 1);
  harness.HandOver(2, Script({.frames = 5}));
  ASSERT_EQ(recorder.Stop(2), 1);

  const std::filesystem::path root = std::filesystem::canonical(harness.recordFolder());
  std::vector<std::string> found;
  // The walk covers the harness's whole folder, not just root, and so also meets files written
  // beside root. A file that went further up would be missing from the exact list below.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(harness.folder().Path(""))) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path file = std::filesystem::canonical(entry.path());
    // The added slash keeps a neighbouring folder whose name merely begins like root's from
    // passing.
    EXPECT_EQ(file.string().rfind(root.string() + "/", 0), 0u) << file;
    found.push_back(file.lexically_relative(root).string());
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"_.._outside/_.._.._evil_.._x-20240305-140307.idx",
                                             "_.._outside/_.._.._evil_.._x-20240305-140307.qiv",
                                             "_abs_olute/Live2-20240305-140307.idx",
                                             "_abs_olute/Live2-20240305-140307.qiv"}));
}

TEST(SafeNamesTest, ARecordingStartedInTheSameSecondGetsANameOfItsOwn) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, "cam", "door", 0), 1);
  // The clock is not moved between rounds, so all three recordings want the same name. Without the
  // stop, the next start would just carry on with the running recording.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(recorder.Start(1), 1);
    harness.HandOver(1, Script({.frames = 3}));
    ASSERT_EQ(recorder.Stop(1), 1);
  }
  std::vector<std::string> names;
  for (const std::string& path : harness.DataFiles("cam")) names.push_back(std::filesystem::path(path).filename());
  // The first recording has no number but comes last, because '-' sorts before '.'.
  EXPECT_EQ(names, (std::vector<std::string>{"door-20240305-140307-2.qiv", "door-20240305-140307-3.qiv",
                                             "door-20240305-140307.qiv"}));
}

}  // namespace
}  // namespace capturo::testing
