// The shared library as a host loads it: dlopen, start, close, dlclose, many
// times over (under LeakSanitizer in the sanitizer build), with no engine and
// no modules: every call that needs them fails cleanly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "common/testing/shared_library.h"
#include "dvr/onwatch.h"

namespace onwatch::testing {
namespace {

using dvr::testing::Symbol;

TEST(LibraryLoadTest, StartAndCloseManyTimesWithoutEngine) {
  for (int round = 0; round < 20; ++round) {
    void* library = dlopen(ONWATCH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto initial = Symbol<decltype(&LiveDllInitial)>(library, "LiveDllInitial");
    auto close = Symbol<decltype(&LiveDllClose)>(library, "LiveDllClose");
    auto login = Symbol<decltype(&Login)>(library, "Login");
    auto config = Symbol<decltype(&GetDeviceConfig)>(library, "GetDeviceConfig");
    auto registerWindow = Symbol<void (*)(HWND)>(library, ONWATCH_SYMBOL_REGISTER_MSG_HWND);
    auto callError = Symbol<int (*)(long, long, long, long)>(library, ONWATCH_SYMBOL_GET_CALL_ERROR);
    ASSERT_TRUE(initial && close && login && config && registerWindow && callError);
    for (const char* name : {ONWATCH_SYMBOL_REG_CALLBACK, ONWATCH_SYMBOL_GET_BITS, ONWATCH_SYMBOL_GET_RAW_IMAGE,
                             ONWATCH_SYMBOL_GET_RAW_AUDIO}) {
      EXPECT_NE(dlsym(library, name), nullptr) << name;
    }

    ASSERT_EQ(initial(nullptr, nullptr, nullptr), 1);
    registerWindow(nullptr);
    DvrLoginParams block{};
    EXPECT_LE(login(0, nullptr, &block, nullptr, 0), 0);  // no engine: the connect fails
    DvrGeneralConfig general{};
    EXPECT_EQ(config(1, ONWATCH_QUERY_GENERAL, nullptr, &general), 0);
    EXPECT_EQ(callError(1, -1, 0, 0), 0);
    close();
    close();
    EXPECT_EQ(dlclose(library), 0);
  }
}

}  // namespace
}  // namespace onwatch::testing
