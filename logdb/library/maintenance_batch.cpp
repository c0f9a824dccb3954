// Writing a maintenance pass's batches.
#include "logdb/library/maintenance_batch.h"

namespace ledgerly {
namespace {

// Rows written per transaction: small enough that a record logged meanwhile
// waits a few milliseconds at most.
constexpr size_t kBatchRows = 4096;

}  // namespace

void MaintenanceBatch::Shift(RowIdentity row, std::int64_t id, std::int64_t by) {
  if (renumberFailed_) return;
  if (!runs_.empty() && follows_ && runs_.back().by == by) {
    Run& run = runs_.back();
    run.range.last = row;
    run.high = id;
    ++run.rows;
  } else {
    runs_.push_back({{row, row}, id, id, by, 1});
  }
  follows_ = true;
  Gathered();
}

void MaintenanceBatch::SetId(RowIdentity row, std::int64_t id) {
  if (renumberFailed_) return;
  ids_.push_back({row, id});
  Gathered();
}

void MaintenanceBatch::SetStart(RowIdentity row, const DateTime& start) {
  starts_.push_back({row, start});
  Gathered();
}

void MaintenanceBatch::Delete(RowIdentity row) {
  deletions_.push_back(row);
  Gathered();
}

void MaintenanceBatch::Gathered() {
  if (++gathered_ >= kBatchRows) Flush();
}

void MaintenanceBatch::WriteRenumbering() {
  DbConnection& connection = state_.connection();
  for (const Run& run : runs_) {
    if (renumberFailed_) break;
    const std::optional<std::int64_t> moved = connection.ShiftColumn(table_, "ID", run.range, run.low, run.high, run.by);
    renumberFailed_ = moved != run.rows;
    if (!renumberFailed_) lastShifted_ = run.range.last;
  }
  for (const auto& [row, id] : ids_) {
    if (renumberFailed_) break;
    const ColumnValue value{"ID", id};
    renumberFailed_ = !connection.UpdateRowIfThere(table_, row, std::span(&value, 1));
  }
}

void MaintenanceBatch::Flush() {
  if (gathered_ == 0) return;
  {
    dvr::LockGuard lock(state_.writeLock());
    DbConnection& connection = state_.connection();
    // Made durable at the end of the run, not batch by batch (Rearrange).
    WriteGroup group(connection, Durability::kDeferred);
    WriteRenumbering();
    for (const auto& [row, start] : starts_) {
      const ColumnValue value{"StartTime", start};
      connection.UpdateRow(table_, row, std::span(&value, 1));
    }
    connection.DeleteRows(table_, deletions_);
  }
  runs_.clear();
  ids_.clear();
  starts_.clear();
  deletions_.clear();
  gathered_ = 0;
  follows_ = false;
}

}  // namespace ledgerly
