// Request targets taken apart: the path, and the query's items in the order
// they were sent, percent-decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvrsim {

struct QueryItem {
  std::string key;
  std::string value;
};

class Query {
 public:
  Query() = default;
  explicit Query(std::string_view raw);

  // The value of the first item named key (exact spelling), if any.
  std::optional<std::string_view> Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key).has_value(); }
  const std::vector<QueryItem>& items() const { return items_; }

 private:
  std::vector<QueryItem> items_;
};

// "%41" becomes "A"; a "%" not followed by two hexadecimal digits stays as it
// is. "+" is a plus sign: the device's clients encode spaces as "%20".
std::string PercentDecode(std::string_view text);

// The target split at its first "?": the decoded path and the raw query.
struct Target {
  std::string path;
  std::string_view rawQuery;
};
Target SplitTarget(std::string_view target);

}  // namespace dvrsim
