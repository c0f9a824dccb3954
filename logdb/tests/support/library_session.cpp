// A library session on a fresh log for one test.
#include "logdb/tests/support/library_session.h"

#include "logdb/tests/support/test_server.h"

namespace ledgerly::testing {

LibrarySession::LibrarySession(int schemaVersion, BackEnd backEnd) {
  if (backEnd == BackEnd::kServer) {
    server_ = TestServer::Shared().NewLog(schemaVersion);
    // Comes before DBDllInitial, whose arguments are the same for both back ends.
    DBSetServer(server_.c_str());
  } else {
    CreateSchemaFile(databasePath(), schemaVersion);
  }
  initialResult_ = DBDllInitial(FolderText(folder_).c_str(), kDatabaseName);
}

LibrarySession::~LibrarySession() {
  DBDllClose();
  // Undone after the close, so that a later session on a file does not inherit this log's server.
  DBSetServer(nullptr);
}

int LibrarySession::Restart(const std::string& sqlWhileClosed) {
  DBDllClose();
  // The temporary connection from Raw() closes at the end of this statement, before the library
  // starts again.
  if (!sqlWhileClosed.empty()) Raw().Run(sqlWhileClosed);
  initialResult_ = DBDllInitial(FolderText(folder_).c_str(), kDatabaseName);
  return initialResult_;
}

}  // namespace ledgerly::testing
