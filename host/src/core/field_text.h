// The text of a fixed-size text field of a record: up to its NUL, or the
// whole field when a writer filled it without one.
#pragma once

#include <cstddef>
#include <string>

namespace dvrview {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

}  // namespace dvrview
