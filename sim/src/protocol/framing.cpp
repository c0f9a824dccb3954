/*
 * Builds the text of the device's answers. Lines collects the data lines, and Accepted puts the
 * success status before them. Accepted and Refused mark their result as a device answer, whose
 * status is the first line of the body; Unauthorized sets an HTTP status and a header instead.
 */
#include "sim/src/protocol/framing.h"

namespace dvrsim {

Lines& Lines::Add(std::string_view key, std::string_view value) {
  // Nothing is escaped, so a key or value must not hold a line break.
  text_.append(key).append("=").append(value).append("\n");
  return *this;
}

Lines& Lines::Add(std::string_view key, long long value) { return Add(key, std::to_string(value)); }

Lines& Lines::Raw(std::string_view line) {
  text_.append(line).append("\n");
  return *this;
}

Lines& Lines::Append(const Lines& more) {
  text_ += more.text_;
  return *this;
}

Answer Accepted(const Lines& lines) {
  Answer answer;
  answer.body = "0\nOK\n" + lines.text();
  answer.deviceAnswer = true;
  return answer;
}

Answer Refused(Refusal refusal) {
  Answer answer;
  switch (refusal) {
    case Refusal::kUnknown: answer.body = "-1\nUnknown request\n"; break;
    case Refusal::kDenied: answer.body = "-1\nAccess denied\n"; break;
    case Refusal::kInvalid: answer.body = "-1\nInvalid argument\n"; break;
  }
  answer.deviceAnswer = true;
  return answer;
}

// The header asks the client for Basic credentials, the scheme BasicCredentials reads.
Answer Unauthorized() {
  Answer answer;
  answer.httpStatus = 401;
  answer.body = "401\nUnauthorized\n";
  answer.headers.emplace_back("WWW-Authenticate", "Basic realm=\"dvrsim\"");
  return answer;
}

}  // namespace dvrsim
