// Reading and writing whole files, as bytes.
#include "engine/tests/support/file_bytes.h"

#include <fstream>
#include <stdexcept>

#include "common/testing/temp_folder.h"

namespace dvrengine::testing {

// Converts between byte vectors and the strings of the shared file helpers for whole reads and
// writes, and appends through a stream of its own, so existing content stays in place.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = dvr::testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  dvr::testing::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // This catches a failed open too, since writing to a stream that never opened leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace dvrengine::testing
