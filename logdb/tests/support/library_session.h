// The library initialised on a fresh database for one test, and closed again
// at the end, whatever the test did.
#pragma once

#include <string>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {

class LibrarySession {
 public:
  // Creates the database (of that schema version) and initialises the library on it.
  explicit LibrarySession(int schemaVersion = 8);
  ~LibrarySession() { DBDllClose(); }
  LibrarySession(const LibrarySession&) = delete;
  LibrarySession& operator=(const LibrarySession&) = delete;

  int initialResult() const { return initialResult_; }
  const TempFolder& folder() const { return folder_; }
  std::string databasePath() const { return folder_.Path(kDatabaseName); }
  // A second look at the file, through its own connection.
  RawDatabase Raw() const { return RawDatabase(databasePath()); }
  // Closes the library, changes the file past it with engine SQL (when given),
  // and initialises the library on it again.
  int Restart(const std::string& sqlWhileClosed = "");

 private:
  TempFolder folder_;
  int initialResult_ = 0;
};

}  // namespace ledgerly::testing
