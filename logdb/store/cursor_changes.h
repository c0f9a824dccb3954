// What a cursor has written back to the rows it shows, kept beside the rows
// it reads from the engine, by row identity: values it edited, rows it
// deleted and rows it added. The cursor reads a snapshot that does not show
// its own writes; with these it shows them all the same. It grows only with
// the cursor's own writes, never with the rows read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "logdb/store/db_value.h"
#include "logdb/store/row_values.h"

namespace ledgerly {

// A value the cursor holds itself (its text owned, unlike a DbValue).
using HeldValue = std::variant<std::monostate, std::int64_t, bool, double, std::string, DateTime>;

HeldValue Hold(const DbValue& value);
// A view of the held value, valid while it is held.
DbValue View(const HeldValue& value);

class CursorChanges {
 public:
  struct AddedRow {
    RowIdentity row;
    std::vector<HeldValue> values;  // one per column of the result
    bool deleted = false;
  };

  // Forgets everything, and gives the memory back.
  void Clear();
  // Nothing written back yet: the rows read are as the engine gives them.
  bool empty() const { return edited_.empty() && deleted_.empty() && added_.empty(); }

  // Rows of the engine's result.
  bool IsDeleted(RowIdentity row) const { return !deleted_.empty() && deleted_.contains(row); }
  void MarkDeleted(RowIdentity row) { deleted_.insert(row); }
  size_t deletedCount() const { return deleted_.size(); }
  // The value of the column as the cursor last wrote it; null when it did not.
  const HeldValue* Edited(RowIdentity row, size_t column) const;
  void SetEdited(RowIdentity row, size_t column, size_t columnCount, HeldValue value);

  // Rows the cursor added: they follow the engine's rows. A result read
  // through the writer may show them among its own rows too (IsAdded).
  size_t Add(AddedRow row);
  bool IsAdded(RowIdentity row) const { return !addedRows_.empty() && addedRows_.contains(row); }
  std::vector<AddedRow>& added() { return added_; }
  const std::vector<AddedRow>& added() const { return added_; }
  size_t liveAddedCount() const { return liveAdded_; }
  void MarkAddedDeleted(size_t index);

 private:
  std::unordered_map<RowIdentity, std::vector<std::optional<HeldValue>>> edited_;
  std::unordered_set<RowIdentity> deleted_;
  std::vector<AddedRow> added_;
  std::unordered_set<RowIdentity> addedRows_;
  size_t liveAdded_ = 0;
};

}  // namespace ledgerly
