// Connecting to the database server, and running statements on it.
#include "logdb/store/server_session.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <vector>

#include <libpq-events.h>

#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

// The connection's answer time-out in milliseconds, kept with it as libpq's
// instance data of this event procedure (which has nothing else to do).
int AnswerTimeoutEvents(PGEventId, void*, void*) { return 1; }

void SetAnswerTimeout(PGconn* connection, std::chrono::milliseconds timeout) {
  PQregisterEventProc(connection, AnswerTimeoutEvents, "ledgerly answer time-out", nullptr);
  PQsetInstanceData(connection, AnswerTimeoutEvents, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeout.count())));
}

std::chrono::milliseconds AnswerTimeout(PGconn* connection) {
  const auto stored = reinterpret_cast<std::intptr_t>(PQinstanceData(connection, AnswerTimeoutEvents));
  return stored > 0 ? std::chrono::milliseconds(stored) : DefaultServerAnswerTimeout();
}

bool Succeeded(PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The server's notices (a warning as it shuts down, say) are no output of
// the library's: the host's standard error stays its own.
void IgnoreNotice(void*, const char*) {}

bool SetUpSession(PGconn* connection) {
  PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
  return RunServerCommand(connection, "SET synchronous_commit = on") &&
         RunServerCommand(connection, "SET client_encoding = 'UTF8'");
}

// A value as parameter text: booleans as 1 and 0 (as the BOOLEAN columns
// hold them), date-times in their canonical form.
std::optional<std::string> ParameterText(const DbValue& value) {
  struct Text {
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(std::int64_t v) const { return std::to_string(v); }
    std::optional<std::string> operator()(bool v) const { return v ? "1" : "0"; }
    std::optional<std::string> operator()(double v) const {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, v).ptr;
      return std::string(text, end);
    }
    std::optional<std::string> operator()(std::string_view v) const { return std::string(v); }
    std::optional<std::string> operator()(const DateTime& v) const { return std::string(FormatCanonical(v).data()); }
  };
  return std::visit(Text{}, value);
}

}  // namespace

ServerHandle ConnectToServer(const std::string& connectionString, std::chrono::milliseconds answerTimeout) {
  const char* keywords[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
                            "keepalives_count", "dbname", nullptr};
  const char* values[] = {"5", "10000", "5", "2", "3", connectionString.c_str(), nullptr};
  ServerHandle connection(PQconnectdbParams(keywords, values, 1));
  if (connection) SetAnswerTimeout(connection.get(), answerTimeout);
  if (!connection || PQstatus(connection.get()) != CONNECTION_OK || !SetUpSession(connection.get())) return nullptr;
  return connection;
}

bool EnsureConnected(PGconn* connection) {
  if (!connection) return false;
  if (PQstatus(connection) == CONNECTION_OK) return true;
  PQreset(connection);
  return PQstatus(connection) == CONNECTION_OK && SetUpSession(connection);
}

ServerResult RunOnServer(PGconn* connection, std::string_view sql, std::span<const DbValue> values) {
  if (!connection) return nullptr;
  std::vector<std::optional<std::string>> texts;
  texts.reserve(values.size());
  for (const DbValue& value : values) texts.push_back(ParameterText(value));
  std::vector<const char*> pointers;
  pointers.reserve(texts.size());
  for (const std::optional<std::string>& text : texts) pointers.push_back(text ? text->c_str() : nullptr);
  const std::string statement(sql);
  if (!PQsendQueryParams(connection, statement.c_str(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                         nullptr, nullptr, 0)) {
    return nullptr;
  }
  return AwaitResult(connection);
}

bool RunServerCommand(PGconn* connection, const char* sql) {
  return connection && PQsendQuery(connection, sql) && AwaitResult(connection) != nullptr;
}

ServerResult AwaitResult(PGconn* connection) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + AnswerTimeout(connection);
  ServerResult answer;
  bool failed = false;
  for (;;) {
    while (PQisBusy(connection)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd socket{PQsocket(connection), POLLIN, 0};
      const int ready = left.count() > 0 ? ::poll(&socket, 1, static_cast<int>(left.count()) + 1) : 0;
      if (ready == 0 || (ready < 0 && errno != EINTR)) {
        // No answer in time: the connection is broken on purpose, so that
        // nothing of this statement is read as the answer of a later one.
        ::shutdown(PQsocket(connection), SHUT_RDWR);
        PQconsumeInput(connection);
        while (ServerResult rest{PQgetResult(connection)}) {
        }
        return nullptr;
      }
      if (ready > 0 && !PQconsumeInput(connection)) break;
    }
    ServerResult result(PQgetResult(connection));
    if (!result) break;
    // Of several statements the last answers, unless one failed.
    if (!Succeeded(result.get())) failed = true;
    if (!failed || !answer || Succeeded(answer.get())) answer = std::move(result);
  }
  if (!answer || failed) return nullptr;
  return answer;
}

std::int64_t ChangedRows(PGresult* result) {
  const char* text = PQcmdTuples(result);
  std::int64_t rows = 0;
  if (text) std::from_chars(text, text + std::char_traits<char>::length(text), rows);
  return rows;
}

}  // namespace ledgerly
