// Named values of a record, in order: "key: value" lines for people, one
// JSON object for scripts. Secrets never get in: a password field is only
// said to be set or empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/src/core/field_text.h"
#include "host/src/report/json_text.h"

namespace dvrview {

class Fields {
 public:
  Fields& Text(std::string_view key, std::string_view value);
  // A fixed text field of a record, read up to its NUL or its end.
  template <size_t N>
  Fields& Text(std::string_view key, const char (&field)[N]) {
    return Text(key, FieldText(field));
  }
  Fields& Number(std::string_view key, int64_t value);
  Fields& Flag(std::string_view key, bool value);
  // A password of a record: "(set)" or "(empty)", never its text.
  template <size_t N>
  Fields& Secret(std::string_view key, const char (&field)[N]) {
    return Text(key, field[0] != '\0' ? "(set)" : "(empty)");
  }

  bool empty() const { return entries_.empty(); }
  std::vector<std::string> Lines(std::string_view indent = "  ") const;
  JsonObject Json() const;
  // The value of key as people see it; empty when there is none.
  std::string ValueOf(std::string_view key) const;

 private:
  enum class Kind { kText, kNumber, kFlag };
  struct Entry {
    std::string key;
    std::string value;
    Kind kind;
  };
  std::vector<Entry> entries_;
};

}  // namespace dvrview
