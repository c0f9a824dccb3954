// Writing rows: the records that DBAddRecord logs and the recordtime rows of
// DBAppendRecord.
#pragma once

#include <string_view>

#include "dvr/ledgerly.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// Logs a record of the kind (low 8 bits) with the next ID of its counter; its
// insert, the counter update and the flush write are one transaction, shared
// with the records other threads log at the same moment, and on the disk
// when this returns. Kinds outside 1..10 and kind 10 below schema version 8
// do nothing; a failed insert still uses up its ID; a record whose counter is
// exhausted is refused and writes nothing. now is the local time that kinds 1
// to 3 log.
void AddRecord(LibraryState& state, int kind, const void* entry, const SYSTEMTIME& now);

// Adds a row to the table open on the cursor when name is a leading part of
// "recordtime" in any case. 1 when the row was stored.
int AppendRecord(TableCursor& cursor, std::string_view name, const DvrRecordTimeEntry& entry);

}  // namespace ledgerly
