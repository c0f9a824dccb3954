// Streaming a query's rows from the server in batches.
#include "logdb/store/server_rows.h"

namespace ledgerly {
namespace {

constexpr const char* kCursorName = "ledgerly_rows";
// Rows per fetch: few round trips, and a batch of a few hundred kilobytes
// for the log's usual rows (4096 read no faster in the benchmark).
constexpr const char* kFetch = "FETCH FORWARD 1024 FROM ledgerly_rows";

}  // namespace

bool ServerRows::Open(PGconn* connection, std::string sql) {
  Close();
  connection_ = connection;
  sql_ = std::move(sql);
  if (!Declare()) return false;
  if (PQsendDescribePortal(connection_, kCursorName)) description_ = AwaitResult(connection_);
  if (!description_) {
    RunServerCommand(connection_, "CLOSE ALL");
    description_.reset();
    connection_ = nullptr;
    return false;
  }
  return true;
}

bool ServerRows::Declare() {
  batch_.reset();
  row_ = 0;
  exhausted_ = false;
  return RunOnServer(connection_, "DECLARE ledgerly_rows NO SCROLL CURSOR FOR " + sql_) != nullptr;
}

void ServerRows::Close() {
  batch_.reset();
  // CLOSE ALL, which never fails: the transaction may no longer be the one
  // the cursor was declared in (a host's, committed since), and a failed
  // statement would end the one that runs now.
  if (connection_ && description_ && PQtransactionStatus(connection_) == PQTRANS_INTRANS) {
    RunServerCommand(connection_, "CLOSE ALL");
  }
  description_.reset();
  connection_ = nullptr;
}

bool ServerRows::Step() {
  if (!IsOpen() || exhausted_) return false;
  if (batch_ && row_ + 1 < PQntuples(batch_.get())) {
    ++row_;
    return true;
  }
  batch_ = RunOnServer(connection_, kFetch);
  row_ = 0;
  if (!batch_ || PQntuples(batch_.get()) == 0) {
    batch_.reset();
    exhausted_ = true;
    return false;
  }
  return true;
}

bool ServerRows::Restart() {
  if (!IsOpen()) return false;
  batch_.reset();
  if (!RunServerCommand(connection_, "CLOSE ledgerly_rows") || !Declare()) {
    exhausted_ = true;
    return false;
  }
  return true;
}

}  // namespace ledgerly
