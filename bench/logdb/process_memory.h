// The resident memory of the benchmark process, for figures of how much a
// run takes and how much stays taken after it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace ledgerly::bench {

namespace detail {
inline std::int64_t StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return 0;
}
}  // namespace detail

inline std::int64_t ResidentBytes() { return detail::StatusKilobytes("VmRSS") * 1024; }
inline std::int64_t PeakResidentBytes() { return detail::StatusKilobytes("VmHWM") * 1024; }
// Starts a new peak from the memory resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double Megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace ledgerly::bench
