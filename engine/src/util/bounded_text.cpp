// Bounded reads and writes of texts in fixed-size fields.
#include "engine/src/util/bounded_text.h"

#include <algorithm>

namespace dvrengine {

// Checks lengths before copying, so that neither the read nor the write passes its limit; out is
// left as it was on failure.
bool BoundedCString(const char* text, size_t limit, std::string& out) {
  if (text == nullptr) return false;
  const size_t length = strnlen(text, limit);
  if (length == limit) return false;
  out.assign(text, length);
  return true;
}

void CopyToField(std::span<char> field, std::string_view text) {
  if (field.empty()) return;
  // The return above keeps size() - 1 from wrapping.
  const size_t kept = std::min(text.size(), field.size() - 1);
  std::fill(field.begin(), field.end(), '\0');
  std::copy_n(text.begin(), kept, field.begin());
}

}  // namespace dvrengine
