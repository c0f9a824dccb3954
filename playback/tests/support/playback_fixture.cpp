// The fixture of the playback tests.
#include "playback/tests/support/playback_fixture.h"

#include <cstring>

#include "dvr/recorder_module.h"
#include "playback/src/testing.h"

namespace rewindor::testing {

namespace {
// Brings the library up against the fake engine, test modules and host logs before each test, then
// closes it and checks what it left behind. The helpers build on one another: StartSlot creates
// its slot through NewSlot, usually with paths from Files. PictureFrame points at these four bytes
// whatever size it reports, so a receiver may compare the address but not read width times height
// pixels.
const unsigned char kPicture[4] = {1, 2, 3, 4};
}

void PlaybackTest::SetUp() {
  rewindor::testing::ResetProcessState();
  // The library's own look-up of the recorder module finds this one.
  HMODULE found = LoadLibraryA(DVR_RECORDER_MODULE_NAME);
  ASSERT_EQ(found, recorder.handle()) << "the test recorder module (libCapturo.so) must be on LD_LIBRARY_PATH";
  // Only the handle comparison was needed, so the extra reference from LoadLibraryA is given back.
  FreeLibrary(found);
  ASSERT_EQ(PlaybackDllInitail(database.handle(), engine.engine()), 1);
  ASSERT_EQ(RegMsgHwnd(window.hwnd()), 1);
  const RewindorPlayCallbackPair play = plays.Pair();
  const RewindorDisplayCallbackPair display = displays.Pair();
  ASSERT_EQ(PlaybackSetPlayCallback(&play), 1);
  ASSERT_EQ(PlaybackSetCallback(&display), 1);
  // Drops the commands caused by the set-up itself, so a test sees only its own.
  engine.TakeCommands();
}

void PlaybackTest::TearDown() {
  // Closing comes before the checks, since it is the library's last chance to close its files in
  // the engine.
  PlaybackDllClose();
  rewindor::testing::ResetProcessState();
  EXPECT_FALSE(engine.CalledReservedSlot());
  std::set<int> open = engine.OpenIndexes();
  open.erase(REWINDOR_DOWNLOAD_INDEX);  // a download is the engine's to finish
  EXPECT_TRUE(open.empty()) << "a file was left open in the engine";
  EXPECT_FALSE(engine.OpenedTwice()) << "a slot's file was opened over an open one";
}

RewindorPlaySlot* PlaybackTest::NewSlot(const std::vector<std::string>& paths, int* index, uint8_t kind,
                                        int32_t logId) {
  int slotIndex = 0;
  RewindorPlaySlot* slot = PlaybackInitial(static_cast<int>(paths.size()), &slotIndex, kind, logId, 0);
  if (!slot) return nullptr;
  for (size_t k = 0; k < paths.size(); ++k) {
    std::strncpy(slot->entries[k]->path, paths[k].c_str(), DVR_PATH_SIZE - 1);
  }
  if (index) *index = slotIndex;
  return slot;
}

// Answers 0 both when no slot was created and when PlaybackStart refused, so tests treat 0 as
// failure.
int PlaybackTest::StartSlot(const std::vector<std::string>& paths, int autoAdvance, int32_t firstEntry,
                            int32_t withAudio) {
  int index = 0;
  if (!NewSlot(paths, &index)) return 0;
  int32_t position = firstEntry;
  return PlaybackStart(index, nullptr, &withAudio, 0, &position, autoAdvance) == 1 ? index : 0;
}

std::vector<std::string> PlaybackTest::Files(int count, const std::string& name, uint8_t streamKind) {
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) paths.push_back(folder.DataFile(name + std::to_string(k) + ".qiv", streamKind));
  return paths;
}

RewindorEngineFrame PlaybackTest::PictureFrame(int width, int height) {
  RewindorEngineFrame frame{};
  frame.pixels = kPicture;
  frame.width = width;
  frame.height = height;
  return frame;
}

}  // namespace rewindor::testing
