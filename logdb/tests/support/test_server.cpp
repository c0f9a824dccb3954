// Making, starting and stopping the tests' database server.
#include "logdb/tests/support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "logdb/schema/schema.h"
#include "logdb/store/server_session.h"

namespace ledgerly::testing {
namespace {

constexpr const char* kServerPrograms = "/usr/lib/postgresql/15/bin/";

// The port in the address stays 0, which makes the kernel pick a free one at bind; getsockname
// then reads back which it was.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

// Started by the first call and shared by the whole process; the static's destructor stops it at
// exit.
TestServer& TestServer::Shared() {
  static TestServer server(Syncs::kNo);
  return server;
}

TestServer::TestServer(Syncs syncs) : syncs_(syncs) {
  // A writable array, because mkdtemp puts the real name over the X characters.
  char pattern[] = "/tmp/ledgerly-server-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make the server's folder");
  folder_ = pattern;
  // PostgreSQL refuses to run as root, so under root its programs run as the postgres user, who
  // must own this folder to write in it.
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (!user || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw std::runtime_error("cannot hand the server's folder to the postgres user");
    }
  }
  RunAsServerUser(std::string(kServerPrograms) + "initdb -D " + folder_ +
                  "/data -A trust -U ledgerly -E UTF8 --locale=C --no-sync >" + folder_ + "/initdb.log 2>&1");
  port_ = FreeLoopbackPort();
  Start();
}

TestServer::~TestServer() {
  Stop("fast");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void TestServer::RunAsServerUser(const std::string& command) const {
  // The command is wrapped in single quotes, so it must contain none itself; Start uses double
  // quotes for its inner options. Redirections are inside the quotes too, so the postgres user
  // opens the log files.
  const std::string line = (::geteuid() == 0 ? "runuser -u postgres -- sh -c '" + command + "'" : command);
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void TestServer::Start() {
  // With -w the call returns once the server accepts connections, or fails after 60 seconds. The
  // port was chosen in the constructor, so connection strings handed out earlier still fit after a
  // restart.
  RunAsServerUser(std::string(kServerPrograms) + "pg_ctl -D " + folder_ + "/data -l " + folder_ +
                  "/server.log -t 60 -w -o \"-k " + folder_ + " -p " + std::to_string(port_) +
                  " -c listen_addresses=127.0.0.1 -c max_connections=100" +
                  (syncs_ == Syncs::kNo ? " -c fsync=off" : "") + "\" start >/dev/null");
  running_ = true;
}

void TestServer::Stop(const char* mode) {
  if (!running_) return;
  // Cleared before the command runs, so after a failed stop the destructor does not try again.
  running_ = false;
  try {
    RunAsServerUser(std::string(kServerPrograms) + "pg_ctl -D " + folder_ + "/data -t 60 -w -m " + mode +
                    " stop >/dev/null");
  } catch (const std::exception&) {
    // Already gone: nothing to stop.
  }
}

// Immediate mode skips the shutdown checkpoint, so the next start goes through crash recovery.
void TestServer::StopAbruptly() { Stop("immediate"); }

std::string TestServer::NewSchema() {
  const std::string base =
      "host=127.0.0.1 port=" + std::to_string(port_) + " user=ledgerly dbname=postgres connect_timeout=5";
  // The counter separates logs within a process, the process id those of different processes: the
  // third schema of process 4321 is log3_4321.
  const std::string schema = "log" + std::to_string(++schemas_) + "_" + std::to_string(::getpid());
  ServerHandle connection = ConnectToServer(base);
  if (!connection || !RunServerCommand(connection.get(), ("CREATE SCHEMA " + schema).c_str())) {
    throw std::runtime_error("cannot make a schema on the test server");
  }
  // The search path makes unqualified table names resolve to this schema on every connection
  // opened with the string, so many logs share one database.
  return base + " options='-csearch_path=" + schema + "'";
}

std::string TestServer::NewLog(int schemaVersion) {
  std::string connectionString = NewSchema();
  // The tables land in the new schema through the search path in the connection string.
  if (!CreateServerDatabase(connectionString, schemaVersion)) throw std::runtime_error("cannot make the log's tables");
  return connectionString;
}

}  // namespace ledgerly::testing
