// The folder a job keeps its log database and recordings in: a new one under
// the system's temporary folder when the person named none, and the log
// database created in it with ledgerly-db.
#pragma once

#include <filesystem>
#include <string>

namespace dvrview {

inline constexpr const char* kLogDatabaseFile = "DvrData.mdb";

// A new, empty folder named prefix-XXXXXX under the temporary folder;
// HostError when none can be made.
std::filesystem::path NewTemporaryFolder(const std::string& prefix);

// Creates a fresh log database file in folder with ledgerly-db; HostError
// when one is already there or the tool fails. Its path.
std::filesystem::path CreateLogDatabase(const std::filesystem::path& folder, const char* file = kLogDatabaseFile);

}  // namespace dvrview
