// The page's files (host/web/), built into dvrview: each by the path it is
// asked for, with its content type.
#pragma once

#include <span>
#include <string_view>

namespace dvrview {

struct WebAsset {
  std::string_view path;  // "/index.html"
  std::string_view type;
  std::span<const unsigned char> bytes;
};

std::span<const WebAsset> WebAssets();

}  // namespace dvrview
