// Files of a test in a fresh folder (the common test folder, removed with
// everything in it at the end), and the folder text the library wants.
#pragma once

#include <string>
#include <vector>

#include "common/testing/temp_folder.h"

namespace ledgerly::testing {

using dvr::testing::TempFolder;

// The folder ending with '/', as DBDllInitial takes it.
std::string FolderText(const TempFolder& folder);
// Names of the entries in the folder, sorted.
std::vector<std::string> Entries(const TempFolder& folder);

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace ledgerly::testing
