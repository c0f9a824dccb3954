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
  // Whether the server syncs its log to the disk at each commit. The tests'
  // server does not: an abrupt stop of the server keeps what reached the
  // system, which is every commit it acknowledged. A benchmark's does.
  enum class Syncs { kNo, kYes };

  // The program's server (no syncs), started at the first call; throws when
  // it cannot be started.
  static TestServer& Shared();
  // A server of one's own.
  explicit TestServer(Syncs syncs);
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
  void Stop(const char* mode);
  void RunAsServerUser(const std::string& command) const;

  std::string folder_;
  int port_ = 0;
  int schemas_ = 0;
  bool running_ = false;
  Syncs syncs_;
};

}  // namespace ledgerly::testing
