// Encoding and sending the tiles' pictures.
#include "host/src/serve/tile_stream.h"

#include <time.h>

#include <charconv>
#include <chrono>
#include <thread>

namespace dvrview {

namespace {

// Sends the newest picture of each tile over one connection. ParseTileSizes turns the request into
// boxes, and Next, called again and again, compares each tile's picture count with the one last
// sent, then shrinks, encodes and writes what is new. Pictures that were replaced between two
// rounds are skipped, so a slow connection gets fewer pictures rather than a growing backlog.
constexpr std::chrono::milliseconds kPollPeriod{4};
constexpr int kQuietRounds = 250;  // about a second of polls without a picture

bool Number(std::string_view text, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12a", an empty text and a value too large for int all
  // fail.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Counts for the calling thread alone, so both readings of a difference must be taken on one
// thread.
uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

std::string PartHeader(int tile, int64_t shownMs, std::string_view type, size_t bytes) {
  return std::string("--") + kTileBoundary + "\r\nContent-Type: " + std::string(type) + "\r\nX-Tile: " +
         std::to_string(tile) + "\r\nX-Shown-Ms: " + std::to_string(shownMs) + "\r\nContent-Length: " +
         std::to_string(bytes) + "\r\n\r\n";
}

}  // namespace

std::optional<std::map<int, TileSize>> ParseTileSizes(std::string_view text) {
  std::map<int, TileSize> tiles;
  // The flag, not the remaining text, ends the loop: after a trailing comma one more empty item is
  // parsed and refused.
  for (bool more = !text.empty(); more;) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    more = comma != std::string_view::npos;
    text = more ? text.substr(comma + 1) : std::string_view();
    const size_t colon = item.find(':'), times = item.find('x');
    if (colon == std::string_view::npos || times == std::string_view::npos || times < colon) return std::nullopt;
    int tile = 0;
    TileSize box;
    if (!Number(item.substr(0, colon), tile) || !Number(item.substr(colon + 1, times - colon - 1), box.width) ||
        !Number(item.substr(times + 1), box.height)) {
      return std::nullopt;
    }
    if (tile < 1 || tile >= PictureBoard::kNumbers || box.width < 8 || box.height < 8 || box.width > 4096 ||
        box.height > 4096) {
      return std::nullopt;
    }
    // When a tile is named twice, the later box wins.
    tiles[tile] = box;
  }
  if (tiles.empty()) return std::nullopt;
  return tiles;
}

TileStream::TileStream(const PictureBoard& pictures, std::map<int, TileSize> tiles, EncodingFigures& figures)
    : pictures_(pictures), tiles_(std::move(tiles)), figures_(figures) {}

bool TileStream::Next(const std::function<bool(std::string_view)>& write) {
  bool sent = false;
  for (const auto& [tile, box] : tiles_) {
    const uint64_t count = pictures_.Count(tile);
    // A tile not sent yet has a count of 0 in sent_, so its first picture goes out.
    if (count == 0 || count == sent_[tile]) continue;
    // Taken after the count: a picture arriving in between is at worst sent twice, not missed.
    std::optional<Picture> picture = pictures_.Latest(tile);
    if (!picture) continue;
    sent_[tile] = count;
    const uint64_t cpuBefore = ThreadCpuNanoseconds();
    const TileSize size = FitInto(*picture, box);
    const bool whole = size.width == picture->width && size.height == picture->height;
    const std::vector<uint8_t> jpeg = encoder_.Encode(whole ? *picture : Shrunk(*picture, size));
    figures_.cpuNanoseconds += ThreadCpuNanoseconds() - cpuBefore;
    ++figures_.pictures;
    std::string part = PartHeader(tile, picture->shownMs, "image/jpeg", jpeg.size());
    part.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    part += "\r\n";
    if (!write(part)) return false;
    sent = true;
  }
  if (sent) {
    quietRounds_ = 0;
    return true;
  }
  if (++quietRounds_ >= kQuietRounds) {
    quietRounds_ = 0;
    // An empty part still writes to the connection, which is how a closed one shows itself while
    // no pictures come.
    if (!write(PartHeader(0, 0, "text/plain", 0) + "\r\n")) return false;
  }
  // Only a round that sent nothing sleeps.
  std::this_thread::sleep_for(kPollPeriod);
  return true;
}

}  // namespace dvrview
