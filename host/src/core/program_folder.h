// Where dvrview's companions are: the folder of the running program (for
// dvrsim and ledgerly-db beside it) and the folder of the libraries, which
// is the same relative place in the build tree and after installation.
#pragma once

#include <filesystem>

namespace dvrview {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// The library folder of this program's layout: ProgramFolder() joined with
// the relative path from the installed bin folder to the installed lib
// folder, or lib/ beside bin/ in the build tree.
std::filesystem::path DefaultLibraryFolder();

// A program installed beside dvrview (dvrsim, ledgerly-db); HostError when it
// is not there.
std::filesystem::path CompanionProgram(const char* name);

}  // namespace dvrview
