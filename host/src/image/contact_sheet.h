// One picture of many: the latest picture of every live session side by
// side, in rows of up to four, each scaled to one tile size.
#pragma once

#include <vector>

#include "host/src/core/picture.h"

namespace dvrview {

// Tiles are as wide as the widest picture, at most maxTileWidth, with the
// aspect of the first; a dark gap separates them. Empty pictures leave a
// dark tile. An empty list gives an empty picture.
Picture ContactSheet(const std::vector<Picture>& pictures, int maxTileWidth = 352);

}  // namespace dvrview
