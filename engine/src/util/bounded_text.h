// Texts read out of fixed-size fields of records that outside code fills:
// never past the field, whether or not the field holds its terminator.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace dvrengine {

// The text of a field: up to its first NUL, or the whole field.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// A NUL-terminated text from outside, read at most limit bytes; nothing when
// it is not terminated within the limit.
bool BoundedCString(const char* text, size_t limit, std::string& out);

// Writes text into a field, cut to the field's size minus one, NUL-filled.
void CopyToField(std::span<char> field, std::string_view text);

}  // namespace dvrengine
