// The fixture of the playback tests: the library initialised with a fake
// engine, the test database module and a host window, with both host
// callbacks registered and logged. Recorded files live in a folder of the
// test. The library loads the test recorder module itself, by its module name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/test_modules.h"
#include "dvr/rewindor.h"
#include "playback/tests/support/fake_engine.h"
#include "playback/tests/support/host.h"
#include "playback/tests/support/recordings.h"

namespace rewindor::testing {

using dvr::testing::Statement;
using dvr::testing::TestDatabaseModule;
using dvr::testing::TestRecorderModule;

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A play slot whose list holds paths (written into the entries as given).
  RewindorPlaySlot* NewSlot(const std::vector<std::string>& paths, int* index = nullptr, uint8_t kind = 1,
                            int32_t logId = 0);
  // NewSlot, then PlaybackStart; the slot's index (0 when it did not start).
  int StartSlot(const std::vector<std::string>& paths, int autoAdvance = 1, int32_t firstEntry = 0,
                int32_t withAudio = 0);
  // Data files named name0.qiv, name1.qiv, ... in the recording folder.
  std::vector<std::string> Files(int count, const std::string& name = "rec", uint8_t streamKind = kVideoOnly);
  // The frame a stream would deliver, with a picture of width x height.
  static RewindorEngineFrame PictureFrame(int width = 352, int height = 288);

  FakeEngine engine;
  RecordingFolder folder;
  MessageWindow window;
  TestDatabaseModule database;
  TestRecorderModule recorder;
  PlayLog plays;
  DisplayLog displays;
};

}  // namespace rewindor::testing
