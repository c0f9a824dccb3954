// The live library with the real log database library: logins, losses and
// logouts end up as rows of its LOG table, written through DBAddRecord as the
// library resolves it from the module handle the host passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/temp_folder.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "live/tests/support/fake_engine.h"
#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {
namespace {

struct LogRow {
  std::string event;
  std::string address;
  bool operator==(const LogRow&) const = default;
};

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

TEST(LedgerIntegrationTest, LoginLossAndLogoutAreLoggedInTheDatabase) {
  dvr::testing::TempFolder folder;
  const std::string databaseFolder = folder.Path("");  // ends with '/'
  const std::string command = std::string(LEDGERLY_DB_TOOL) + " create " + databaseFolder + " log.db";
  ASSERT_EQ(std::system(command.c_str()), 0);

  HMODULE ledger = LoadLibraryA(LEDGERLY_LIBRARY);
  ASSERT_NE(ledger, nullptr);
  auto initial = Resolve<int (*)(const char*, const char*)>(ledger, "DBDllInitial");
  auto close = Resolve<void (*)()>(ledger, "DBDllClose");
  auto openTable = Resolve<int (*)(const char*)>(ledger, "DBOpenTable");
  auto getText = Resolve<int (*)(const char*, char*)>(ledger, "DBGetStrItem");
  auto moveNext = Resolve<int (*)()>(ledger, "DBMoveNext");
  auto closeTable = Resolve<void (*)()>(ledger, "DBCloseTable");
  ASSERT_TRUE(initial && close && openTable && getText && moveNext && closeTable);
  ASSERT_EQ(initial(databaseFolder.c_str(), "log.db"), 1);

  FakeEngine engine;
  engine.SetDevice("10.40.0.7", FakeDevice{});
  ASSERT_EQ(LiveDllInitial(ledger, nullptr, engine.com()), 1);
  DvrLoginParams block = HostBlock("10.40.0.7");
  ASSERT_EQ(Login(0, nullptr, &block, nullptr, 0), 1);
  engine.SetConnectResult(0);  // the device stays away after the loss
  ASSERT_TRUE(engine.ReportError(1, -1));
  ASSERT_EQ(Logout(1), 1);
  LiveDllClose();

  std::vector<LogRow> rows;
  const int count = openTable("SELECT Event, IP FROM LOG ORDER BY ID");
  for (int i = 0; i < count; ++i) {
    char event[64] = {};
    char address[64] = {};
    ASSERT_EQ(getText("Event", event), 1);
    ASSERT_EQ(getText("IP", address), 1);
    rows.push_back({event, address});
    moveNext();
  }
  closeTable();
  close();
  FreeLibrary(ledger);

  const std::vector<LogRow> expected = {
      {"Login", "10.40.0.7"}, {"Logout", "10.40.0.7"} /* the loss */, {"Logout", "10.40.0.7"}};
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace onwatch::testing
