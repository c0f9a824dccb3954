// Reading and writing whole files.
#include "engine/tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dvrengine::testing {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) { Write(path, bytes, std::ios::trunc); }
void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes) { Write(path, bytes, std::ios::app); }

}  // namespace dvrengine::testing
