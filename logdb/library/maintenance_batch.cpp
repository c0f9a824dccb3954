// Writing a maintenance pass's batches, each on a thread of its own while the
// pass gathers the next.
#include "logdb/library/maintenance_batch.h"

namespace ledgerly {
namespace {

// Rows written per transaction: small enough that a record logged meanwhile
// waits a few milliseconds at most.
constexpr size_t kBatchRows = 4096;

std::atomic<BatchCommittedHook> batchCommittedHook{nullptr};

}  // namespace

void SetBatchCommittedHookForTesting(BatchCommittedHook hook) { batchCommittedHook = hook; }

void MaintenanceBatch::Writes::Clear() {
  runs.clear();
  ids.clear();
  starts.clear();
  deletions.clear();
}

void MaintenanceBatch::Shift(RowIdentity row, std::int64_t id, std::int64_t by) {
  if (renumberFailed()) return;
  std::vector<Run>& runs = gathering_.runs;
  if (!runs.empty() && follows_ && runs.back().by == by) {
    Run& run = runs.back();
    run.range.last = row;
    run.high = id;
    ++run.rows;
  } else {
    runs.push_back({{row, row}, id, id, by, 1});
  }
  follows_ = true;
  Gathered();
}

void MaintenanceBatch::SetId(RowIdentity row, std::int64_t id) {
  if (renumberFailed()) return;
  gathering_.ids.push_back({row, id});
  Gathered();
}

void MaintenanceBatch::SetStart(RowIdentity row, const DateTime& start) {
  gathering_.starts.push_back({row, start});
  Gathered();
}

void MaintenanceBatch::Delete(RowIdentity row) {
  gathering_.deletions.push_back(row);
  Gathered();
}

void MaintenanceBatch::Gathered() {
  if (++gathered_ >= kBatchRows) HandOver();
}

void MaintenanceBatch::HandOver() {
  writer_.Wait();
  if (gathered_ == 0) return;
  // The vectors trade places: each keeps its memory for the batch after next.
  std::swap(writing_, gathering_);
  gathering_.Clear();
  gathered_ = 0;
  follows_ = false;
  writer_.Start([this](size_t) { Write(writing_); });
}

void MaintenanceBatch::Flush() {
  HandOver();
  writer_.Wait();
}

void MaintenanceBatch::WriteRenumbering(const Writes& writes) {
  DbConnection& connection = state_.connection();
  for (const Run& run : writes.runs) {
    if (renumberFailed()) break;
    const std::optional<std::int64_t> moved = connection.ShiftColumn(table_, "ID", run.range, run.low, run.high, run.by);
    if (moved != run.rows) renumberFailed_ = true;
  }
  for (const auto& [row, id] : writes.ids) {
    if (renumberFailed()) break;
    const ColumnValue value{"ID", id};
    if (!connection.UpdateRowIfThere(table_, row, std::span(&value, 1))) renumberFailed_ = true;
  }
}

void MaintenanceBatch::Write(Writes& writes) {
  {
    dvr::LockGuard lock(state_.writeLock());
    DbConnection& connection = state_.connection();
    // Made durable at the end of the run, not batch by batch (Rearrange).
    WriteGroup group(connection, Durability::kDeferred);
    WriteRenumbering(writes);
    for (const auto& [row, start] : writes.starts) {
      const ColumnValue value{"StartTime", start};
      connection.UpdateRow(table_, row, std::span(&value, 1));
    }
    connection.DeleteRows(table_, writes.deletions);
  }
  if (const BatchCommittedHook hook = batchCommittedHook.load()) hook(table_);
  writes.Clear();
}

}  // namespace ledgerly
