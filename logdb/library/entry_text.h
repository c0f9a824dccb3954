// Reading the text fields of the entry records that callers pass.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace ledgerly {

// A fixed-size text field: up to its NUL, and at most N - 1 characters when
// the caller left it unterminated.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return {field, ::strnlen(field, N - 1)};
}

}  // namespace ledgerly
