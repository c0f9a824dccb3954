// The one error type of dvrview: a message a person can act on. Whatever step
// fails throws it; the command line prints it and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace dvrview {

class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace dvrview
