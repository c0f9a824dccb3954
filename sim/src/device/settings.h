// The device's settings: its configuration keys and values in the order the
// device lists them, read by category and written item by item.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvrsim {

struct Setting {
  std::string key;
  std::string value;
};

class Settings {
 public:
  // A key not there yet is appended; an existing one keeps its place.
  void Put(std::string_view key, std::string_view value);
  std::optional<std::string_view> Get(std::string_view key) const;
  bool Has(std::string_view key) const { return index_.contains(std::string(key)); }
  int GetInt(std::string_view key, int fallback) const;

  // The settings a category names: "*" every one, "X.*" those under X, and a
  // bare name that key itself and those under it.
  std::vector<const Setting*> Category(std::string_view category) const;

  const std::vector<Setting>& all() const { return settings_; }

 private:
  std::vector<Setting> settings_;
  std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace dvrsim
