// A real database server for the tests: PostgreSQL 15 from the Debian
// packages, made in a fresh folder and started on a free port of 127.0.0.1
// when a test program first asks for it, shared by that program's tests
// (each in a schema of its own), and stopped and removed when the program
// ends. As root (CI) the server runs as the postgres user, which the server
// refuses otherwise.
#pragma once

#include <string>

namespace ledgerly::testing {

class TestServer {
 public:
  // The program's server, started at the first call; throws when it cannot
  // be started.
  static TestServer& Shared();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // A connection string for a new, empty schema of its own.
  std::string NewSchema();
  // The same, holding the log's tables of that schema version.
  std::string NewLog(int schemaVersion = 8);

  // Stops the server at once, as a crash would (what was committed must come
  // back from its log), and starts it again on the same port.
  void StopAbruptly();
  void Start();

 private:
  TestServer();
  void Stop(const char* mode);
  void RunAsServerUser(const std::string& command) const;

  std::string folder_;
  int port_ = 0;
  int schemas_ = 0;
  bool running_ = false;
};

}  // namespace ledgerly::testing
