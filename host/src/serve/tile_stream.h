// The live tiles' pictures as one multipart/x-mixed-replace stream: each
// part a JPEG of one tile at the size the page asked for, with the tile's
// number and the time the display callback got the picture. One connection
// carries every tile, because a browser opens only a few connections to one
// server and sixteen endless streams would starve the page's other requests.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/src/core/picture_board.h"
#include "host/src/serve/jpeg_tiles.h"

namespace dvrview {

inline constexpr const char* kTileBoundary = "dvrview-tile";

// "1:320x240,2:320x240": the tiles (live sessions, or play slots and the
// download slot 17) a stream shows and the box of each.
// nullopt for anything else.
std::optional<std::map<int, TileSize>> ParseTileSizes(std::string_view text);

// The figures of encoding, over every stream the server has sent.
struct EncodingFigures {
  std::atomic<uint64_t> pictures{0};
  std::atomic<uint64_t> cpuNanoseconds{0};  // the encoding threads' CPU time shrinking and encoding
};

class TileStream {
 public:
  TileStream(const PictureBoard& pictures, std::map<int, TileSize> tiles, EncodingFigures& figures);

  // Writes the parts of every picture newer than the last one sent, or
  // waits a little when there is none (a part of tile 0 after a quiet
  // second, so that a closed connection is noticed). False when write did.
  bool Next(const std::function<bool(std::string_view)>& write);

 private:
  const PictureBoard& pictures_;
  std::map<int, TileSize> tiles_;
  std::map<int, uint64_t> sent_;  // the picture count of each tile at its last part
  EncodingFigures& figures_;
  JpegEncoder encoder_;
  int quietRounds_ = 0;
};

}  // namespace dvrview
