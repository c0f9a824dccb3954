// libCapturo.so as the live and playback libraries and a host load it: by
// its module name, its exports resolved by name, loaded and unloaded again
// and again; the recording modes, the state bytes and bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/testing/temp_folder.h"
#include "dvr/capturo.h"
#include "dvr/platform.h"
#include "recorder/tests/support/frame_script.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

// The exports, resolved by name from a module loaded as "Capturo.dll".
struct Module {
  // Has to stay the first member: members are initialised in order of declaration, and each
  // Resolve below reads it.
  HMODULE handle = LoadLibraryA(CAPTURO_MODULE_DIR "/" DVR_RECORDER_MODULE_NAME);
  template <typename Fn>
  Fn Resolve(const char* name) const {
    // A name that is not exported comes back as null. The cast checks nothing, so Fn has to match
    // the exported function's real type.
    return reinterpret_cast<Fn>(GetProcAddress(handle, name));
  }
  DvrRecInitialFn recInitial = Resolve<DvrRecInitialFn>("RecInitial");
  DvrGetBitsImageHandleFn handOver = Resolve<DvrGetBitsImageHandleFn>("Get_BitsImage_Handle");
  DvrIsRecordingFn isRecording = Resolve<DvrIsRecordingFn>("IsRecording");
  DvrUpdateTitleFn updateTitle = Resolve<DvrUpdateTitleFn>("UpdateTitle");
  DvrGetFileNameFn getFileName = Resolve<DvrGetFileNameFn>("GetFileName");
  decltype(&CapturoSetRecordFolder) setFolder = Resolve<decltype(&CapturoSetRecordFolder)>("CapturoSetRecordFolder");
  decltype(&CapturoSetSplitRule) setSplit = Resolve<decltype(&CapturoSetSplitRule)>("CapturoSetSplitRule");
  decltype(&CapturoSetLogDatabase) setLog = Resolve<decltype(&CapturoSetLogDatabase)>("CapturoSetLogDatabase");
  decltype(&CapturoStartRecording) start = Resolve<decltype(&CapturoStartRecording)>("CapturoStartRecording");
  decltype(&CapturoStopRecording) stop = Resolve<decltype(&CapturoStopRecording)>("CapturoStopRecording");
  decltype(&CapturoGetStatus) status = Resolve<decltype(&CapturoGetStatus)>("CapturoGetStatus");
  decltype(&CapturoClose) close = Resolve<decltype(&CapturoClose)>("CapturoClose");

  // Each test asserts this before its first call, since a call through a null pointer would crash
  // the whole test program. An export added above belongs in this list too.
  bool Complete() const {
    return handle && recInitial && handOver && isRecording && updateTitle && getFileName && setFolder && setSplit &&
           setLog && start && stop && status && close;
  }
  // close is code inside the module, so it runs before the unload. The null checks let a partly
  // resolved Module be destroyed after a failed assertion.
  ~Module() {
    if (close) close();
    if (handle) FreeLibrary(handle);
  }

  // Hands a few pictures over; the two state bytes after the last.
  std::array<unsigned char, 2> Feed(int session, uint32_t frames) const {
    // A filler: bytes the module does not write come back as 0xEE, as both do when frames is 0.
    std::array<unsigned char, 2> state{0xEE, 0xEE};
    for (const ScriptedFrame& frame : Script({.frames = frames})) {
      std::vector<uint8_t> record = frame.Record();
      handOver(session, record.data(), nullptr, state.data());
    }
    return state;
  }
};

TEST(ModuleTest, LoadsRecordsAndUnloadsAgainAndAgain) {
  for (int round = 0; round < 5; ++round) {
    // Declared before module and so destroyed after it: the recording still open at the end of the
    // round is finished while this object exists.
    TempFolder folder;
    Module module;
    ASSERT_TRUE(module.Complete());
    ASSERT_EQ(module.setFolder(folder.Path("rec").c_str()), 1);
    ASSERT_EQ(module.recInitial(1, "10.1.1.1", "Gate", 1), 1);
    module.Feed(1, 10);
    char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
    // The name is there only once a file is being written, which may be after Feed has returned.
    ASSERT_TRUE(WaitFor([&] { return module.getFileName(1, name) == 1; }));
    EXPECT_EQ(std::string(name).rfind(folder.Path("rec/10.1.1.1/Gate-"), 0), 0u) << name;
    EXPECT_EQ(module.isRecording(1), 1);
    // Unloaded while recording: the recording is finished on the way out.
  }
}

TEST(ModuleTest, TheRecordingModeDecidesWhenASessionRecords) {
  struct Case {
    int mode;
    int recordingAfterLogin;
    int manualStart;
  };
  // Mode 1 records from login, mode 0 waits for start, and modes 2 and 7 refuse start. All cases
  // reuse session 2, so each recInitial has to replace the mode set by the one before.
  const Case cases[] = {{1, 1, 1}, {0, 0, 1}, {2, 0, 0}, {7, 0, 0}};
  TempFolder folder;
  Module module;
  ASSERT_TRUE(module.Complete());
  ASSERT_EQ(module.setFolder(folder.Path("rec").c_str()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    ASSERT_EQ(module.recInitial(2, "10.1.1.2", "Hall", c.mode), 1);
    EXPECT_EQ(module.isRecording(2), c.recordingAfterLogin);
    std::array<unsigned char, 2> state = module.Feed(2, 3);
    EXPECT_EQ(state[0], c.recordingAfterLogin ? CAPTURO_STATE_RECORDING : CAPTURO_STATE_IDLE);
    EXPECT_EQ(state[1], CAPTURO_REASON_NONE);
    // In mode 1 the session is already recording and start still answers 1. Where start is
    // refused, stop below answers 0 too, as nothing is running.
    EXPECT_EQ(module.start(2), c.manualStart);
    EXPECT_EQ(module.isRecording(2), c.manualStart);
    state = module.Feed(2, 3);
    EXPECT_EQ(state[0], c.manualStart ? CAPTURO_STATE_RECORDING : CAPTURO_STATE_IDLE);
    EXPECT_EQ(module.stop(2), c.manualStart);
    EXPECT_EQ(module.isRecording(2), 0);
  }
}

TEST(ModuleTest, BadArgumentsFailCleanly) {
  Module module;
  ASSERT_TRUE(module.Complete());
  std::vector<uint8_t> record = Script({.frames = 1})[0].Record();
  char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
  CapturoStatus status{};
  unsigned char state[2] = {0xEE, 0xEE};
  for (int session : {0, 17, -1, 1000}) {
    EXPECT_EQ(module.recInitial(session, "a", "b", 1), 0);
    EXPECT_EQ(module.handOver(session, record.data(), nullptr, state), 0);
    EXPECT_EQ(module.isRecording(session), 0);
    EXPECT_EQ(module.updateTitle(session, "t"), 0);
    EXPECT_EQ(module.getFileName(session, name), 0);
    EXPECT_EQ(module.start(session), 0);
    EXPECT_EQ(module.stop(session), 0);
    EXPECT_EQ(module.status(session, &status), 0);
  }
  // Null texts are accepted. Mode 0 keeps the session from recording at login, so the start below
  // is the first call to need a folder.
  EXPECT_EQ(module.recInitial(3, nullptr, nullptr, 0), 1);
  EXPECT_EQ(module.handOver(3, nullptr, nullptr, state), 0);
  EXPECT_EQ(state[0], CAPTURO_STATE_IDLE);
  EXPECT_EQ(module.handOver(3, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(module.getFileName(3, nullptr), 0);
  EXPECT_EQ(module.status(3, nullptr), 0);
  // Has to come before any setFolder that succeeds. The reason for the refusal is kept for status
  // to report.
  EXPECT_EQ(module.start(3), 0);  // no recording folder yet
  EXPECT_EQ(module.status(3, &status), 1);
  EXPECT_EQ(status.reason, CAPTURO_REASON_NO_FOLDER);
  EXPECT_EQ(module.setFolder(nullptr), 0);
  EXPECT_EQ(module.setFolder(""), 0);
  EXPECT_EQ(module.setFolder(("/tmp/" + std::string(200, 'x')).c_str()), 0);
  EXPECT_EQ(module.setSplit(-1, 0), 0);
  EXPECT_EQ(module.setSplit(0, 1000001), 0);
  EXPECT_EQ(module.setSplit(0, 0), 1);
  EXPECT_EQ(module.setLog(nullptr), 1);
  EXPECT_EQ(module.setLog(module.handle), 0);  // a module without DBAddRecord
  // With the destructor's call close runs three times, so it has to accept having nothing left to
  // close.
  module.close();
  module.close();
}

}  // namespace
}  // namespace capturo::testing
