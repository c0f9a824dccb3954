// The CGI name and parameter values of a request path.
#include "live/src/cgi/url_parts.h"

namespace onwatch {

namespace {
// Cuts a request URL down to its path and picks the CGI name or a parameter value out of it. The
// position carries the point reached from one lookup to the next, and both outputs are written
// only once a part is found.
std::string Kept(std::string_view text) { return std::string(text.substr(0, kUrlPartSize - 1)); }
}  // namespace

int GetUrlPart(std::string_view path, std::string_view key, std::string& destination, size_t& position) {
  if (position > path.size() || key.empty()) return 0;
  size_t found = path.find(key, position);
  if (found == std::string_view::npos || found >= kUrlSearchLimit) return 0;

  if (key == "php") {
    destination = Kept(path);
    position = 1;
    return 1;
  }
  if (key == "cgi") {
    if (path.find("Login.cgi") != std::string_view::npos) {
      destination = Kept(path);
      position = found;
      return 1;
    }
    size_t question = path.find('?', found);
    if (question == std::string_view::npos || question >= kUrlSearchLimit) return 0;
    destination = Kept(path.substr(0, question));
    // Left on the "?", so that a following parameter lookup starts behind the CGI name.
    position = question;
    return 1;
  }
  size_t equals = path.find('=', found + key.size());
  if (equals == std::string_view::npos || equals >= kUrlSearchLimit) return 0;
  size_t end = path.find('&', equals + 1);
  if (end == std::string_view::npos) end = path.size();
  destination = Kept(path.substr(equals + 1, end - equals - 1));
  // In "user/Config.cgi?action=get&x=1" the key "action" has its "=" at 22 and the "&" at 26: the
  // value is "get".
  position = end;
  return 1;
}

std::string_view UrlPath(std::string_view url) {
  size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  rest.remove_prefix(slash + 1);
  return rest.substr(0, rest.find_first_of("\r\n"));
}

}  // namespace onwatch
