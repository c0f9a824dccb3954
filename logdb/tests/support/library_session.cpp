// A library session on a fresh database for one test.
#include "logdb/tests/support/library_session.h"

namespace ledgerly::testing {

LibrarySession::LibrarySession(int schemaVersion) {
  CreateSchemaFile(databasePath(), schemaVersion);
  initialResult_ = DBDllInitial(FolderText(folder_).c_str(), kDatabaseName);
}

int LibrarySession::Restart(const std::string& sqlWhileClosed) {
  DBDllClose();
  if (!sqlWhileClosed.empty()) Raw().Run(sqlWhileClosed);
  initialResult_ = DBDllInitial(FolderText(folder_).c_str(), kDatabaseName);
  return initialResult_;
}

}  // namespace ledgerly::testing
