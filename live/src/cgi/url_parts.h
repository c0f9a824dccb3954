// Picking parts out of a request path ("user/Config.cgi?action=get&..."):
// the CGI name and the values of query parameters.
#pragma once

#include <string>
#include <string_view>

namespace onwatch {

// Parts found 1024 characters or more into the path do not count, and a part
// is kept to 127 characters.
inline constexpr size_t kUrlSearchLimit = 1024;
inline constexpr size_t kUrlPartSize = 128;

// Finds key in path from *position on.
//   key "php": destination = the whole path, *position = 1.
//   key "cgi": the CGI name (path up to the first "?" after the key; the whole
//     path for Login.cgi), *position = where it ended.
//   any other key (a parameter name): its value, from after the next "=" up
//     to the next "&" or the end, *position = where the value ended.
// Returns 1 when found, 0 otherwise (destination and position unchanged).
int GetUrlPart(std::string_view path, std::string_view key, std::string& destination, size_t& position);

// The path of a request URL: after "scheme://", the host and the next "/",
// up to the end of the line.
std::string_view UrlPath(std::string_view url);

}  // namespace onwatch
