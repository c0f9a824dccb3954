// The admin path's JSON answers: a writer of objects with ordered members.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dvrsim {

// Text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

// Builds one JSON object member by member: {"a":1,"b":"x"}.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view text);
  JsonObject& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonObject& Add(std::string_view key, int64_t number);
  JsonObject& Add(std::string_view key, int number) { return Add(key, int64_t{number}); }
  JsonObject& Add(std::string_view key, bool flag);
  // A value that is already JSON (an array or an object).
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  std::string Close() const { return body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_ = "{";
};

}  // namespace dvrsim
