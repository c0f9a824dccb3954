// Files as bytes, for tests that make damaged, cut and growing copies of
// good recordings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvrengine::testing {

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace dvrengine::testing
