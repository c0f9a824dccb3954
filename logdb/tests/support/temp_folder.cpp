/*
 * Helpers for looking into a test's folder and for moving whole files to and from strings as
 * unchanged bytes.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ledgerly::testing {

std::string FolderText(const TempFolder& folder) { return folder.Path(""); }

std::vector<std::string> Entries(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
    names.push_back(entry.path().filename());
  }
  // Directory iteration has no set order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes with this statement, so the bytes are written out before the
  // return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ledgerly::testing
