// The running program's folder, read from the kernel's link to it.
#include "host/src/core/program_folder.h"

#include <unistd.h>

#include <system_error>

#include "host/src/core/host_error.h"

#ifndef DVRVIEW_LIBDIR_FROM_BINDIR
#define DVRVIEW_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace dvrview {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw HostError("cannot find the folder of the running program: " + error.message());
  return self.parent_path();
}

std::filesystem::path DefaultLibraryFolder() {
  // Installed, the lib folder is where the installation put it; in the build
  // tree it is always lib/ beside bin/.
  const std::filesystem::path program = ProgramFolder();
  const std::filesystem::path installed = (program / DVRVIEW_LIBDIR_FROM_BINDIR).lexically_normal();
  const std::filesystem::path built = (program / "../lib").lexically_normal();
  std::error_code error;
  if (!std::filesystem::exists(installed / "libdvrplatform.so", error) &&
      std::filesystem::exists(built / "libdvrplatform.so", error)) {
    return built;
  }
  return installed;
}

std::filesystem::path CompanionProgram(const char* name) {
  const std::filesystem::path program = ProgramFolder() / name;
  if (access(program.c_str(), X_OK) != 0) {
    throw HostError(std::string(name) + " is not beside dvrview (looked for " + program.string() + ")");
  }
  return program;
}

}  // namespace dvrview
