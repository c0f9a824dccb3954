/*
 * Builds JSON text by appending to one string: Key writes the comma, name and colon, an Add method
 * writes the value, and Close supplies the final brace.
 */
#include "sim/src/text/json.h"

#include <cstdio>

namespace dvrsim {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass through unchanged instead of
    // comparing as negative control codes.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

void JsonObject::Key(std::string_view key) {
  // The body starts as "{", so a size above 1 means a member is already there.
  if (body_.size() > 1) body_.push_back(',');
  body_ += JsonString(key);
  body_.push_back(':');
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
  Key(key);
  body_ += JsonString(text);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, int64_t number) {
  Key(key);
  body_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool flag) {
  Key(key);
  body_ += flag ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  body_ += json;
  return *this;
}

}  // namespace dvrsim
