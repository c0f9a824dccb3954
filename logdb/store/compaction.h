// Compaction: the database is rewritten into a fresh encrypted copy (free
// pages dropped, rows packed) which then takes the place of the original.
#pragma once

#include <string>
#include <string_view>

namespace ledgerly {

// Writes a compacted copy of the database at source as a new file at
// destination. Fails, touching nothing, when a file is already there (source
// and destination the same file included); a copy that fails half-way is
// removed again.
bool CompactInto(const std::string& source, const std::string& destination, std::string_view password);

// Compacts the database at path through the copy at copyPath and puts the copy
// in its place with one rename, so that at every moment a complete database
// lies at path. True when the file was replaced. When the copy cannot replace
// it, the copy is removed and the original stays as it was.
bool CompactInPlace(const std::string& path, const std::string& copyPath, std::string_view password);

}  // namespace ledgerly
