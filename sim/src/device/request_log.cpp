/*
 * Keeps the latest requests in memory: Add masks the target with RedactPasswords before storing
 * it, then drops the oldest entry once the log is over its limit.
 */
#include "sim/src/device/request_log.h"

#include <algorithm>
#include <cctype>

namespace dvrsim {

namespace {

// Looks for the words anywhere in the name, so "newPwd" and "user_password" match too.
bool NamesPassword(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("pwd") != std::string::npos || lower.find("password") != std::string::npos ||
         lower.find("passwd") != std::string::npos;
}

}  // namespace

std::string RedactPasswords(std::string_view target) {
  size_t mark = target.find('?');
  if (mark == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, mark + 1));
  std::string_view query = target.substr(mark + 1);
  bool first = true;
  while (true) {
    size_t end = query.find('&');
    std::string_view item = query.substr(0, end);
    if (!first) out.push_back('&');
    first = false;
    size_t equals = item.find('=');
    // An item without an equals sign is copied as it stands; "/a?id=1&PWD=x" becomes
    // "/a?id=1&PWD=***".
    if (equals != std::string_view::npos && NamesPassword(item.substr(0, equals))) {
      out.append(item.substr(0, equals + 1)).append("***");
    } else {
      out.append(item);
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return out;
}

void RequestLog::Add(std::string_view method, std::string_view target, std::string_view user,
                     std::string_view status) {
  requests_.push_back({std::string(method), RedactPasswords(target), std::string(user), std::string(status)});
  // Each call adds one entry, so removing one is enough to hold the limit.
  if (requests_.size() > kMostRequests) requests_.pop_front();
}

}  // namespace dvrsim
