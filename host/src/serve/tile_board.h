// What the page shows of each live tile besides its pictures: the device and
// channel, the connection's state, whether it records, its pictures a
// second. The host's thread writes it; the web server's threads read it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "common/mutex.h"
#include "host/src/core/host_event.h"

namespace dvrview {

enum class TileState { kLive, kLost, kReconnecting };
const char* TileStateName(TileState state);

struct Tile {
  int session = 0;  // the live session, 1..16: the tile's number
  std::string device;
  int channel = 0;
  int deviceType = 0;
  int width = 0;
  int height = 0;
  TileState state = TileState::kLive;
  // The latest changes of state, oldest first, each with the system clock's
  // milliseconds: a reconnection quicker than the page looks is still seen.
  std::deque<std::pair<TileState, int64_t>> changes;
  bool recording = false;
  double rate = 0;  // pictures a second the display callback got
  uint64_t pictures = 0;
};

class TileBoard {
 public:
  void Add(const Tile& tile) EXCLUDES(mutex_);
  // Follows a session's connection through a message of the live library.
  void Follow(const HostEvent& event) EXCLUDES(mutex_);
  void SetFigures(int session, double rate, uint64_t pictures, bool recording) EXCLUDES(mutex_);

  bool Has(int session) const EXCLUDES(mutex_);
  // Every tile as the page's JSON: {"tiles":[...]}.
  std::string Json() const EXCLUDES(mutex_);

 private:
  mutable dvr::Mutex mutex_;
  std::map<int, Tile> tiles_ GUARDED_BY(mutex_);  // by session
};

}  // namespace dvrview
