// In-place removal of leading and trailing spaces.
#include <cstring>

#include "common/date_time.h"

namespace dvr {

void TrimSpaces(char* text) {
  if (text == nullptr) return;
  size_t begin = 0;
  while (text[begin] == ' ') ++begin;
  size_t end = begin + std::strlen(text + begin);
  while (end > begin && text[end - 1] == ' ') --end;
  std::memmove(text, text + begin, end - begin);
  text[end - begin] = '\0';
}

}  // namespace dvr
