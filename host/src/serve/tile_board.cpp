// Keeping the tiles' states.
#include "host/src/serve/tile_board.h"

#include <chrono>

#include "host/src/report/json_text.h"

namespace dvrview {

namespace {

// Keeps what is known of each live tile under one mutex, so that one thread can update it while
// others read it. Add puts a tile in place, Follow turns connection events into states through
// Change, SetFigures refreshes the numbers, and Json writes everything out. A session must have
// been added first: events and figures for an unknown one are dropped.
constexpr size_t kChangesKept = 6;

void Change(Tile& tile, TileState state) {
  // A repeated state adds no entry. A loss, a reconnecting and a reconnect wait in a row leave two
  // changes, lost and reconnecting.
  if (tile.state == state) return;
  tile.state = state;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  tile.changes.emplace_back(state, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  // The seventh change pushes out the oldest.
  if (tile.changes.size() > kChangesKept) tile.changes.pop_front();
}

}  // namespace

const char* TileStateName(TileState state) {
  switch (state) {
    case TileState::kLive: return "live";
    case TileState::kLost: return "lost";
    case TileState::kReconnecting: return "reconnecting";
  }
  // Reached only by a value outside the enumeration.
  return "live";
}

void TileBoard::Add(const Tile& tile) {
  dvr::MutexLock lock(mutex_);
  // Adding a session again replaces its tile whole, with its history of changes.
  tiles_[tile.session] = tile;
}

void TileBoard::Follow(const HostEvent& event) {
  dvr::MutexLock lock(mutex_);
  const auto found = tiles_.find(event.session);
  if (found == tiles_.end()) return;
  switch (event.kind) {
    case EventKind::kLost: Change(found->second, TileState::kLost); break;
    // Trying to reconnect and waiting for the next try are one state to the page.
    case EventKind::kReconnecting:
    case EventKind::kReconnectWait: Change(found->second, TileState::kReconnecting); break;
    case EventKind::kRelogged: Change(found->second, TileState::kLive); break;
    default: break;
  }
}

void TileBoard::SetFigures(int session, double rate, uint64_t pictures, bool recording) {
  dvr::MutexLock lock(mutex_);
  const auto found = tiles_.find(session);
  if (found == tiles_.end()) return;
  found->second.rate = rate;
  found->second.pictures = pictures;
  found->second.recording = recording;
}

bool TileBoard::Has(int session) const {
  dvr::MutexLock lock(mutex_);
  return tiles_.contains(session);
}

std::string TileBoard::Json() const {
  // Held for the whole text, so the tiles are shown as of one moment; writers wait until it is
  // built.
  dvr::MutexLock lock(mutex_);
  std::string list;
  // The map is ordered by session, so the tiles keep their order from one request to the next.
  for (const auto& [session, tile] : tiles_) {
    std::string changes;
    for (const auto& [state, atMs] : tile.changes) {
      changes += (changes.empty() ? "" : ",") + JsonObject().Add("state", TileStateName(state)).Add("atMs", atMs).Text();
    }
    list += (list.empty() ? "" : ",") + JsonObject()
                                            .Add("tile", tile.session)
                                            .Add("device", tile.device)
                                            .Add("channel", tile.channel)
                                            .Add("deviceType", tile.deviceType)
                                            .Add("width", tile.width)
                                            .Add("height", tile.height)
                                            .Add("state", TileStateName(tile.state))
                                            .Add("recording", tile.recording)
                                            .Add("rate", tile.rate)
                                            .Add("pictures", tile.pictures)
                                            .AddRaw("changes", "[" + changes + "]")
                                            .Text();
  }
  return "{\"tiles\":[" + list + "]}";
}

}  // namespace dvrview
