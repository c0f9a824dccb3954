// The cursor's own changes beside its snapshot.
#include "logdb/store/cursor_changes.h"

#include <optional>
#include <type_traits>

namespace ledgerly {

// Text is copied into an owned string, because a DbValue only views it and the viewed buffer may
// be gone before the cursor is done with the value.
HeldValue Hold(const DbValue& value) {
  return std::visit(
      [](const auto& v) -> HeldValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>) {
          return std::string(v);
        } else {
          return v;
        }
      },
      value);
}

DbValue View(const HeldValue& value) {
  return std::visit(
      [](const auto& v) -> DbValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return std::string_view(v);
        } else {
          return v;
        }
      },
      value);
}

void CursorChanges::Clear() {
  // Swapped with empty containers: clear() alone keeps their buckets.
  decltype(edited_)().swap(edited_);
  decltype(deleted_)().swap(deleted_);
  decltype(added_)().swap(added_);
  decltype(addedRows_)().swap(addedRows_);
  liveAdded_ = 0;
}

// A null pointer means "not written": the row has no entry, or the column's slot is empty. A null
// the cursor wrote is a filled slot holding monostate, so it comes back as a real pointer.
const HeldValue* CursorChanges::Edited(RowIdentity row, size_t column) const {
  if (edited_.empty()) return nullptr;
  const auto found = edited_.find(row);
  if (found == edited_.end() || column >= found->second.size() || !found->second[column]) return nullptr;
  return &*found->second[column];
}

// The first edit of column 2 in a row of 4 makes four slots and fills only the third. The column
// must lie below columnCount.
void CursorChanges::SetEdited(RowIdentity row, size_t column, size_t columnCount, HeldValue value) {
  std::vector<std::optional<HeldValue>>& values = edited_[row];
  if (values.size() < columnCount) values.resize(columnCount);
  values[column] = std::move(value);
}

// The identity is read before the row is moved away. The returned index stays valid until Clear,
// because deleted rows are flagged and not erased.
size_t CursorChanges::Add(AddedRow row) {
  addedRows_.insert(row.row);
  added_.push_back(std::move(row));
  ++liveAdded_;
  return added_.size() - 1;
}

// The early return keeps a second deletion of the same row from lowering the live count twice.
void CursorChanges::MarkAddedDeleted(size_t index) {
  if (added_[index].deleted) return;
  added_[index].deleted = true;
  --liveAdded_;
}

}  // namespace ledgerly
