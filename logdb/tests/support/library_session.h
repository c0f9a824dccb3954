// The library initialised on a fresh log for one test, in a file or on the
// test server, and closed again at the end, whatever the test did.
#pragma once

#include <string>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/back_ends.h"
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {

class LibrarySession {
 public:
  // Creates the log (of that schema version) and initialises the library on it.
  explicit LibrarySession(int schemaVersion = 8, BackEnd backEnd = BackEnd::kFile);
  explicit LibrarySession(BackEnd backEnd) : LibrarySession(8, backEnd) {}
  ~LibrarySession();
  LibrarySession(const LibrarySession&) = delete;
  LibrarySession& operator=(const LibrarySession&) = delete;

  int initialResult() const { return initialResult_; }
  const TempFolder& folder() const { return folder_; }
  std::string databasePath() const { return folder_.Path(kDatabaseName); }
  // A second look at the log, through its own connection.
  RawDatabase Raw() const {
    return server_.empty() ? RawDatabase(databasePath()) : RawDatabase::OnServer(server_);
  }
  // Closes the library, changes the log past it with engine SQL (when given),
  // and initialises the library on it again.
  int Restart(const std::string& sqlWhileClosed = "");

 private:
  TempFolder folder_;
  std::string server_;  // the log's connection string on the server; empty for the file
  int initialResult_ = 0;
};

}  // namespace ledgerly::testing
