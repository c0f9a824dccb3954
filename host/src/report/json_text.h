// JSON text for the --json output: one object per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dvrview {

// s as a JSON string, quotes included. Bytes that are not valid UTF-8 become
// U+FFFD, so that any text a device sends still makes valid JSON.
std::string JsonString(std::string_view s);

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, int64_t{value}); }
  JsonObject& Add(std::string_view key, uint64_t value);
  JsonObject& Add(std::string_view key, double value);
  JsonObject& Add(std::string_view key, bool value);
  // value must already be JSON text (an object, an array).
  JsonObject& AddRaw(std::string_view key, std::string_view value);

  bool empty() const { return members_.empty(); }
  // The members without the braces, for merging into another object.
  const std::string& members() const { return members_; }
  std::string Text() const { return "{" + members_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string members_;
};

}  // namespace dvrview
