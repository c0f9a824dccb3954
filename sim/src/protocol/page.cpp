/*
 * Looks up items of the request's query for the page handlers. A missing item and an unfit one
 * both come back as nothing (or false), so a handler that treats them differently asks query.Has
 * first.
 */
#include "sim/src/protocol/page.h"

#include "sim/src/text/words.h"

namespace dvrsim {

std::optional<int> PageContext::Int(std::string_view key, int low, int high) const {
  std::optional<std::string_view> value = query.Find(key);
  return value ? ParseIntIn(*value, low, high) : std::nullopt;
}

std::optional<std::string_view> PageContext::Text(std::string_view key, size_t most) const {
  std::optional<std::string_view> value = query.Find(key);
  if (!value || value->size() > most || !IsLineSafe(*value)) return std::nullopt;
  return value;
}

bool PageContext::Is(std::string_view key, std::string_view value) const {
  std::optional<std::string_view> found = query.Find(key);
  return found && EqualsNoCase(*found, value);
}

}  // namespace dvrsim
