// Compaction: the database is rewritten into a fresh encrypted copy (free
// pages dropped, rows packed) which then takes the place of the original. It
// runs at start only when it pays: when the free pages reach a share of the
// file (the library's setting), since otherwise it costs seconds and twice the
// file's size on disk to reclaim nothing.
#pragma once

#include <cstdint>
#include <string>

#include "logdb/store/database_key.h"

namespace ledgerly {

struct PageUsage {
  std::int64_t pages = 0;      // of the database, its write-ahead log included
  std::int64_t freePages = 0;  // on the free list, which only a compaction gives back
};

// True when the free pages are thresholdPercent of the pages or more (and
// there are any); a threshold of 0 compacts at every start.
bool WorthCompacting(const PageUsage& usage, int thresholdPercent);

// Compacts the database at path (closed by the library) through a copy at
// copyPath and puts the copy in its place with one rename, so that at every
// moment a complete database lies at path. The copy keeps every value of the
// file's header that an application sets: user_version, application_id,
// auto_vacuum and default_cache_size. True when the file was replaced. Fails,
// touching nothing, when a file is already at copyPath (source and
// destination the same file included); a copy that fails half-way, or cannot
// replace the original, is removed again.
bool CompactInPlace(const std::string& path, const std::string& copyPath, const DatabaseKey& key);

}  // namespace ledgerly
