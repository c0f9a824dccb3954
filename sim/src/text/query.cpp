/*
 * Splits request targets and queries first and decodes the pieces afterwards, so encoded
 * separators remain part of the text. Query owns its decoded items, while SplitTarget returns the
 * query as a view into its argument.
 */
#include "sim/src/text/query.h"

namespace dvrsim {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Two more characters must exist; a "%" nearer the end is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexDigit(text[i + 1]);
      int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

Query::Query(std::string_view raw) {
  while (!raw.empty()) {
    size_t end = raw.find('&');
    std::string_view item = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
    if (item.empty()) continue;  // "&&" and a leading "&" separate nothing
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      items_.push_back({PercentDecode(item), std::string()});
    } else {
      // The first "=" divides the item, before decoding: "k=a%26b=c" gives the key "k" and the
      // value "a&b=c".
      items_.push_back({PercentDecode(item.substr(0, equals)), PercentDecode(item.substr(equals + 1))});
    }
  }
}

std::optional<std::string_view> Query::Find(std::string_view key) const {
  for (const QueryItem& item : items_) {
    // The view points into this Query and must not outlive it.
    if (item.key == key) return std::string_view(item.value);
  }
  return std::nullopt;
}

Target SplitTarget(std::string_view target) {
  size_t mark = target.find('?');
  if (mark == std::string_view::npos) return {PercentDecode(target), std::string_view()};
  // rawQuery stays undecoded for the Query constructor, and the caller must keep the target's text
  // alive while using it.
  return {PercentDecode(target.substr(0, mark)), target.substr(mark + 1)};
}

}  // namespace dvrsim
