// Modules: "X.dll" names find libX.so on the loader's search path or beside
// the caller, and exports resolve by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "dvr/platform.h"

namespace dvrplatform::testing {
namespace {

using AnswerFunction = int (*)();
using LoaderLoad = int (*)(const char*);
using LoaderModule = HMODULE (*)();

// Gives -1 when the export is missing, which no test expects as an answer, so a failed lookup
// shows up as a wrong number instead of a call through null.
int AnswerOf(HMODULE module) {
  auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(module, "PlatformTestModuleAnswer"));
  return answer ? answer() : -1;
}

TEST(Modules, DllNameFindsTheModuleBesideTheCallingProgram) {
  // Any letter case of ".dll", with or without a folder.
  const std::string names[] = {"PlatformTestModule.dll", "PlatformTestModule.DLL",
                               std::string(TEST_PROGRAM_DIR) + "/PlatformTestModule.dll"};
  // All three names turn into libPlatformTestModule.so. The bare ones may fall back to the folder
  // of this program, while the one with a folder gets a single dlopen of that path.
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibraryA(name.c_str());
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_EQ(AnswerOf(module), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(Modules, DllNameFindsTheModuleBesideTheCallingLibrary) {
  void* loader = dlopen(TEST_LOADER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loader, nullptr) << dlerror();
  auto load = reinterpret_cast<LoaderLoad>(dlsym(loader, "PlatformTestLoaderLoad"));
  auto loaded = reinterpret_cast<LoaderModule>(dlsym(loader, "PlatformTestLoaderModule"));
  ASSERT_NE(load, nullptr);
  ASSERT_NE(loaded, nullptr);

  // The neighbour is beside the loader only: the program cannot find it.
  EXPECT_EQ(LoadLibraryA("PlatformTestNeighbor.dll"), nullptr);
  // Here LoadLibraryA is called from inside the loader library, so its return address lies there
  // and the fallback searches the loader's folder. The same name failed just above because that
  // call came from the program.
  ASSERT_TRUE(load("PlatformTestNeighbor.dll"));
  EXPECT_EQ(AnswerOf(loaded()), 43);
  // The module must be released before the loader is closed: its handle is kept in a static
  // variable of the loader, and loaded() is code in the loader too.
  EXPECT_TRUE(FreeLibrary(loaded()));
  dlclose(loader);
}

TEST(Modules, OtherNamesGoToTheLoaderAsTheyAre) {
  // The name does not end in ".dll", so it gets no "lib" prefix or ".so" suffix.
  HMODULE math = LoadLibraryA("libm.so.6");
  ASSERT_NE(math, nullptr);
  EXPECT_NE(GetProcAddress(math, "cos"), nullptr);
  EXPECT_TRUE(FreeLibrary(math));
}

TEST(Modules, MissingModulesAndNullArgumentsFail) {
  EXPECT_EQ(LoadLibraryA("NoSuchModuleAnywhere.dll"), nullptr);
  // This module does exist beside the program, as the load further down shows, but a name with a
  // slash is not retried in the caller's folder.
  EXPECT_EQ(LoadLibraryA("/no/such/folder/PlatformTestModule.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "PlatformTestModuleAnswer"), nullptr);
  HMODULE module = LoadLibraryA("PlatformTestModule.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
}  // namespace dvrplatform::testing
