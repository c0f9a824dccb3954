// The framing of a device answer: a status line ("0" for success, otherwise a
// refusal with its number), the line "OK", then the data lines. Lines are
// separated by line feeds; empty lines do not count. The answer is text: a NUL
// byte ends it.
#pragma once

#include <span>
#include <string_view>

namespace onwatch {

struct FramedAnswer {
  // 1: accepted. Otherwise 0 or negative: the refusal's number (a refusal
  // whose number is positive gives 0, so that no refusal reads as success),
  // or 0 for a missing "OK".
  int result = 0;
  std::string_view data;  // the text after the "OK" line

  bool accepted() const { return result == 1; }
  // At least one data line (record parsers run only then).
  bool HasDataLines() const;
};

FramedAnswer FrameAnswer(std::string_view body);

// Calls f(line) for every non-empty line of text, in order; stops when f
// returns false.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && !f(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// The first non-empty line of text, or an empty view.
std::string_view FirstLine(std::string_view text);

// The framing only (for writes and commands): the answer's result; on
// success the first data line (if any) is copied into destination, cut to fit.
int ParseStatusLine(std::string_view body, std::span<char> destination);

}  // namespace onwatch
