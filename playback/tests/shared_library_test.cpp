// The shared library as a host loads it with dlopen: every export on the
// checked-in list resolves (the five with C++ linkage under the names the
// public header gives), the engine is handed those exports, and the library
// loads, initialises, closes and unloads again and again.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/shared_library.h"
#include "dvr/rewindor.h"
#include "playback/tests/support/fake_engine.h"
#include "playback/tests/support/host.h"

namespace rewindor::testing {
namespace {

using dvr::testing::Symbol;

TEST(SharedLibrary, LoadsRunsAndUnloadsRepeatedly) {
  const std::vector<std::string> exports = dvr::testing::ReadExportsList(REWINDOR_EXPORTS_LIST);
  ASSERT_GT(exports.size(), 30u);
  for (int round = 0; round < 20; ++round) {
    void* library = dlopen(REWINDOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : exports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    {
      FakeEngine engine;
      MessageWindow window;
      auto initialise = Symbol<int (*)(HMODULE, DvrPlaybackEngine*)>(library, "PlaybackDllInitail");
      auto close = Symbol<int (*)()>(library, "PlaybackDllClose");
      auto registerWindow = Symbol<int (*)(HWND)>(library, "RegMsgHwnd");
      auto initial = Symbol<RewindorPlaySlot* (*)(int, int*, uint8_t, int32_t, int32_t)>(library, "PlaybackInitial");
      auto playNext = Symbol<int (*)(int, int, int*)>(library, REWINDOR_SYMBOL_PLAY_NEXT);
      ASSERT_TRUE(initialise && close && registerWindow && initial && playNext);
      ASSERT_NE(dlsym(library, REWINDOR_SYMBOL_PLAY_LAST), nullptr);

      ASSERT_EQ(initialise(nullptr, engine.engine()), 1);
      ASSERT_EQ(registerWindow(window.hwnd()), 1);
      const DvrPlaybackCallbacks callbacks = engine.RegisteredCallbacks();
      EXPECT_EQ(reinterpret_cast<void*>(callbacks.getRawAudio), dlsym(library, REWINDOR_SYMBOL_GET_RAW_AUDIO));
      EXPECT_EQ(reinterpret_cast<void*>(callbacks.getRawImage), dlsym(library, REWINDOR_SYMBOL_GET_RAW_IMAGE));
      EXPECT_EQ(reinterpret_cast<void*>(callbacks.getCallError), dlsym(library, REWINDOR_SYMBOL_GET_CALL_ERROR));

      int index = 0;
      ASSERT_NE(initial(300, &index, 1, 0, 0), nullptr);
      int atLast = 0;
      EXPECT_EQ(playNext(index, 1, &atLast), 0);  // every entry is empty: nothing plays
      engine.Status(REWINDOR_REPAIR_INDEX, REWINDOR_EVENT_REPAIR_STATUS, "Repair.Percent=20");
      EXPECT_EQ(window.Take(), (std::vector<Posted>{{REWINDOR_MSG_REPAIR, REWINDOR_REPAIR_INDEX, 20 << 16}}));
      EXPECT_EQ(close(), 1);
    }
    EXPECT_EQ(dlclose(library), 0);
  }
}

}  // namespace
}  // namespace rewindor::testing
