// Files of a test in a fresh folder (the shared test folder, removed with
// everything in it at the end), and the folder text the library wants.
#pragma once

#include <string>

#include "common/testing/temp_folder.h"

namespace ledgerly::testing {

using dvr::testing::ReadFile;
using dvr::testing::TempFolder;
using dvr::testing::WriteFile;

// The folder ending with '/', as DBDllInitial takes it.
inline std::string FolderText(const TempFolder& folder) { return folder.Path(""); }

}  // namespace ledgerly::testing
