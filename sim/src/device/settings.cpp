/*
 * Stores settings in a vector that keeps their order, with a map from key to position for lookups;
 * Put maintains both, and Category walks the vector so that its result follows the listing order.
 */
#include "sim/src/device/settings.h"

#include "sim/src/text/words.h"

namespace dvrsim {

void Settings::Put(std::string_view key, std::string_view value) {
  auto found = index_.find(key);
  if (found != index_.end()) {
    settings_[found->second].value = value;
    return;
  }
  // Must come before the push_back: size() is then the position the new setting gets. Settings are
  // never removed, so stored positions stay right.
  index_.emplace(std::string(key), settings_.size());
  settings_.push_back({std::string(key), std::string(value)});
}

std::optional<std::string_view> Settings::Get(std::string_view key) const {
  auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  return std::string_view(settings_[found->second].value);
}

int Settings::GetInt(std::string_view key, int fallback) const {
  std::optional<std::string_view> text = Get(key);
  if (!text) return fallback;
  std::optional<int64_t> value = ParseInt(*text);
  return value ? static_cast<int>(*value) : fallback;
}

std::vector<const Setting*> Settings::Category(std::string_view category) const {
  std::vector<const Setting*> chosen;
  if (category.empty()) return chosen;
  std::string prefix;
  bool exact = false;
  if (category == "*") {
    prefix.clear();
  } else if (category.ends_with(".*")) {
    // "Net.*" gives the prefix "Net.", which matches "Net.Port" but not "Network.Port".
    prefix = std::string(category.substr(0, category.size() - 1));  // keeps the dot
  } else {
    prefix = std::string(category) + ".";
    exact = true;
  }
  for (const Setting& setting : settings_) {
    if (setting.key.starts_with(prefix) || (exact && setting.key == category)) chosen.push_back(&setting);
  }
  // The pointers lead into settings_, so a later Put that appends may leave them dangling.
  return chosen;
}

}  // namespace dvrsim
