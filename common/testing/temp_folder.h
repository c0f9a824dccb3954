// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends, and small whole-file helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dvr::testing {

class TempFolder {
 public:
  // Throws std::filesystem::filesystem_error when no folder can be made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The full path of name inside the folder; Path("") ends with '/'.
  std::string Path(std::string_view name) const { return (path_ / name).string(); }

  // Writes bytes as the whole content of name; returns its full path.
  std::string Write(std::string_view name, std::span<const uint8_t> bytes) const;

  bool Exists(std::string_view name) const { return std::filesystem::exists(path_ / name); }

  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace dvr::testing
