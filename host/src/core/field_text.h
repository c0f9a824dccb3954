// The text of a fixed-size text field of a record: up to its NUL, or the
// whole field when a writer filled it without one; and filling such a field,
// refusing a text it cannot hold whole.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "host/src/core/host_error.h"

namespace dvrview {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

// Copies text with its NUL into field; HostError naming `what` when it does not fit.
template <size_t N>
void CopyTextField(char (&field)[N], const std::string& text, const char* what) {
  if (text.size() >= N) {
    throw HostError(std::string("the ") + what + " is longer than " + std::to_string(N - 1) + " bytes");
  }
  std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace dvrview
