// The framing of device answers: status line, "OK", data lines.
#include "live/src/cgi/answer_framing.h"

#include <cstring>
#include <limits>

#include "live/src/state/session.h"

namespace onwatch {

namespace {

// The leading decimal integer of a status line: optional sign, then digits up
// to the first other character; 0 when there are none.
int StatusNumber(std::string_view line) {
  size_t i = 0;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (value < std::numeric_limits<int>::max()) value = value * 10 + (line[i] - '0');
  }
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  return static_cast<int>(negative ? -value : value);
}

// The next non-empty line from *text on; *text moves past it.
std::string_view TakeLine(std::string_view* text) {
  while (!text->empty()) {
    size_t end = text->find('\n');
    std::string_view line = text->substr(0, end);
    text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
    if (!line.empty()) return line;
  }
  return {};
}

bool IsOk(std::string_view line) {
  return line.size() >= 2 && (line[0] == 'O' || line[0] == 'o') && (line[1] == 'K' || line[1] == 'k');
}

}  // namespace

bool FramedAnswer::HasDataLines() const {
  for (char c : data) {
    if (c != '\n') return true;
  }
  return false;
}

FramedAnswer FrameAnswer(std::string_view body) {
  if (const void* nul = std::memchr(body.data(), 0, body.size())) {
    body = body.substr(0, static_cast<const char*>(nul) - body.data());
  }
  FramedAnswer answer;
  std::string_view status = TakeLine(&body);
  if (status.empty()) return answer;
  if (status.front() != '0') {
    int number = StatusNumber(status);
    answer.result = number < 1 ? number : 0;
    return answer;
  }
  if (!IsOk(TakeLine(&body))) return answer;
  answer.result = 1;
  answer.data = body;
  return answer;
}

std::string_view FirstLine(std::string_view text) { return TakeLine(&text); }

int ParseStatusLine(std::string_view body, std::span<char> destination) {
  FramedAnswer answer = FrameAnswer(body);
  std::string_view first = FirstLine(answer.data);
  if (answer.accepted() && !first.empty() && !destination.empty()) {
    CopyTextField(destination.data(), destination.size(), first);
  }
  return answer.result;
}

}  // namespace onwatch
