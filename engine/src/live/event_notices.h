// The device's event stream cut into notices: blocks of key=value lines, each
// ended by an empty line; an empty line between blocks only keeps the
// connection alive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dvrengine {

class EventNoticeReader {
 public:
  // A notice longer than this is damage: it is dropped up to its end.
  static constexpr size_t kMaxNotice = 4096;

  // Takes stream bytes; every notice completed goes to the returned list, as
  // its lines (each with its line feed), without the ending empty line.
  std::vector<std::string> Feed(std::span<const uint8_t> bytes);

 private:
  std::string notice_;
  std::string line_;
  bool dropping_ = false;
};

}  // namespace dvrengine
