// The device's answer framing: the status line, "OK" and key=value lines, and
// the refusals a device gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/src/protocol/request.h"

namespace dvrsim {

// Data lines of an answer, in order.
class Lines {
 public:
  Lines& Add(std::string_view key, std::string_view value);
  Lines& Add(std::string_view key, long long value);
  Lines& Raw(std::string_view line);
  Lines& Append(const Lines& more);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// "0\nOK\n" followed by the lines.
Answer Accepted(const Lines& lines = Lines());

enum class Refusal {
  kUnknown,   // an unknown page, action or setting
  kDenied,    // the user's group may not make this request
  kInvalid,   // a value the device cannot take
};
Answer Refused(Refusal refusal);
// Missing or wrong credentials.
Answer Unauthorized();

}  // namespace dvrsim
