// The shared library as a host loads it with dlopen: every export on the
// checked-in list resolves, and the library loads, initialises on a database
// file, logs, closes and unloads again and again (leaks show in the
// address-sanitizer build), the file carrying what each round logged.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/testing/shared_library.h"
#include "common/testing/temp_folder.h"
#include "dvr/ledgerly.h"

namespace ledgerly::testing {
namespace {

using dvr::testing::Symbol;

TEST(SharedLibrary, LoadsLogsAndUnloadsRepeatedly) {
  dvr::testing::TempFolder folder;
  const std::string command = std::string(LEDGERLY_DB_TOOL) + " create " + folder.Path("") + " log.db";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> exports = dvr::testing::ReadExportsList(LEDGERLY_EXPORTS_LIST);
  ASSERT_GT(exports.size(), 20u);

  for (int round = 1; round <= 20; ++round) {
    void* library = dlopen(LEDGERLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : exports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    auto initial = Symbol<int (*)(const char*, const char*)>(library, "DBDllInitial");
    auto close = Symbol<void (*)()>(library, "DBDllClose");
    auto addRecord = Symbol<DvrDBAddRecordFn>(library, "DBAddRecord");
    auto openTable = Symbol<int (*)(const char*)>(library, "DBOpenTable");
    auto closeTable = Symbol<void (*)()>(library, "DBCloseTable");
    ASSERT_TRUE(initial && close && addRecord && openTable && closeTable);

    ASSERT_EQ(initial(folder.Path("").c_str(), "log.db"), 1);
    addRecord(DVR_LOG_LOGIN, "10.40.0.7");
    EXPECT_EQ(openTable("SELECT * FROM LOG"), round);  // the counters came back from the file too
    closeTable();
    close();
    EXPECT_EQ(dlclose(library), 0);
  }
}

}  // namespace
}  // namespace ledgerly::testing
