// The database server's connections and results, owned, and the few calls
// the access layer makes on them: connecting with the library's settings,
// making a broken connection again, and running one statement with its
// values as parameters (never pasted into the statement's text).
//
// The connection string is the host's (libpq's keywords or a URI); its
// password, like every other part of it, is handed to libpq alone and never
// written anywhere by the library.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logdb/store/db_value.h"

namespace ledgerly {

struct ServerConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using ServerHandle = std::unique_ptr<PGconn, ServerConnectionCloser>;

struct ServerResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ServerResult = std::unique_ptr<PGresult, ServerResultClearer>;

// How long a statement waits for the server's answer unless told otherwise.
// (A function, not a constant: an inline constant of class type is a unique
// symbol in every object that sees it, which makes linkers pull in archive
// members that nothing else asks for.)
constexpr std::chrono::milliseconds DefaultServerAnswerTimeout() { return std::chrono::seconds(30); }

// Connects and sets the session up (every commit waits for the server's
// disk). The library's time-outs come first in the settings, so that the
// string's own choices win: a connection attempt gives up after 5 seconds,
// and data the server does not acknowledge for 10 seconds breaks the
// connection. A statement whose answer takes longer than answerTimeout
// (the server stopped answering, or a lock it waits for is held that long)
// fails and breaks the connection, which the next call makes again. Null
// when no connection is made.
ServerHandle ConnectToServer(const std::string& connectionString,
                             std::chrono::milliseconds answerTimeout = DefaultServerAnswerTimeout());

// A connection that broke (the server went away) is made again; false when
// it cannot be. Only outside a transaction: one that broke is lost anyway.
bool EnsureConnected(PGconn* connection);

// Runs one statement, values bound to $1, $2, ... in order. Null on any
// error (the result's status is neither rows nor a finished command).
ServerResult RunOnServer(PGconn* connection, std::string_view sql, std::span<const DbValue> values = {});
// The same for statements without values that return nothing we need.
bool RunServerCommand(PGconn* connection, const char* sql);

// The result of a statement sent (PQsend...) on the connection, waited for
// no longer than the connection's answer time-out; null on an error or
// when the time is up.
ServerResult AwaitResult(PGconn* connection);

// The number of rows a finished command changed.
std::int64_t ChangedRows(PGresult* result);

}  // namespace ledgerly
