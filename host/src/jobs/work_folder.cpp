// Making a job's folder and its log database.
#include "host/src/jobs/work_folder.h"

#include <stdlib.h>

#include <chrono>

#include "host/src/core/child_process.h"
#include "host/src/core/host_error.h"
#include "host/src/core/program_folder.h"

namespace dvrview {

// Prepares the place a job writes to: a uniquely named folder, and a log database that a separate
// program creates inside a given folder. The two functions share no state, and both report failure
// by throwing HostError. mkdtemp rewrites the X's of the pattern in place, which is why the
// pattern is a writable string and is then returned as the path.
std::filesystem::path NewTemporaryFolder(const std::string& prefix) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw HostError("cannot make a folder under " + base.string());
  return pattern;
}

std::filesystem::path CreateLogDatabase(const std::filesystem::path& folder, const char* file) {
  const std::filesystem::path database = folder / file;
  // Checked before the tool is started, so an existing database ends the call here with an error.
  if (std::filesystem::exists(database)) throw HostError("a log database is already at " + database.string());
  const FinishedProgram made =
      RunProgram({CompanionProgram("ledgerly-db").string(), "create", folder.string(), file}, std::chrono::seconds(15));
  if (made.status != 0) throw HostError("ledgerly-db create failed (" + std::to_string(made.status) + "): " + made.output);
  return database;
}

}  // namespace dvrview
