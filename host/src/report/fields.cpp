// Lines and JSON of named values.
#include "host/src/report/fields.h"

#include "host/src/report/printable.h"

namespace dvrview {

// Collects named values in the order they are added and renders them as text lines or as one JSON
// object. Each value is stored as display text together with its kind, and Json uses the kind to
// restore numbers and booleans. The adding methods return the object itself, so calls can be
// chained.
Fields& Fields::Text(std::string_view key, std::string_view value) {
  entries_.push_back({std::string(key), std::string(value), Kind::kText});
  return *this;
}

Fields& Fields::Number(std::string_view key, int64_t value) {
  entries_.push_back({std::string(key), std::to_string(value), Kind::kNumber});
  return *this;
}

Fields& Fields::Flag(std::string_view key, bool value) {
  entries_.push_back({std::string(key), value ? "yes" : "no", Kind::kFlag});
  return *this;
}

std::vector<std::string> Fields::Lines(std::string_view indent) const {
  std::vector<std::string> lines;
  for (const Entry& entry : entries_) lines.push_back(std::string(indent) + entry.key + ": " + Printable(entry.value));
  return lines;
}

JsonObject Fields::Json() const {
  JsonObject json;
  for (const Entry& entry : entries_) {
    switch (entry.kind) {
      case Kind::kText: json.Add(entry.key, entry.value); break;
      // The value is already decimal digits from std::to_string, so it goes in unquoted.
      case Kind::kNumber: json.AddRaw(entry.key, entry.value); break;
      // Turns the display word back into a boolean, so it must match the word that Flag stores.
      case Kind::kFlag: json.Add(entry.key, entry.value == "yes"); break;
    }
  }
  return json;
}

// With a repeated key the first entry wins. The value comes back unescaped, unlike in Lines, and a
// missing key looks the same as an empty value.
std::string Fields::ValueOf(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return entry.value;
  }
  return {};
}

}  // namespace dvrview
