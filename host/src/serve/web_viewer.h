// What the page can ask of the host, done on the host's thread: logging in
// devices as tiles, following their connections, PTZ, settings, recording
// and the log tables. Answers are JSON text for the page; HostError carries
// a refusal in words.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/serve/device_list.h"
#include "host/src/serve/tile_board.h"

namespace dvrview {

class WebViewer {
 public:
  explicit WebViewer(Host& host);

  TileBoard& tiles() { return tiles_; }
  PictureBoard& pictures() { return host_.pictures(); }

  // Host thread only, from here on.
  // Logs in each of the device's channels as a tile and starts its pictures;
  // the tiles made. HostError on the first refusal (tiles made before it stay).
  std::string AddDevice(const ServedDevice& device);
  // Pumps the libraries' messages for up to wait, follows the tiles' states
  // and refreshes their figures once in a while. The messages, in order.
  std::vector<HostEvent> Pump(std::chrono::milliseconds wait);

  // The devices added, by ADDRESS:PORT (no passwords): {"devices":[...]}.
  std::string Devices() const;
  // The login of a device added; HostError when there is none.
  const DeviceLogin& Device(const std::string& address) const;

  // move: a name of PtzMoves() or "stop".
  std::string Ptz(int tile, const std::string& move, int speed);
  // action: "go" or "save".
  std::string Preset(int tile, const std::string& action, int preset);
  // The settings the tile's device has, with their values now.
  std::string Settings(int tile);
  std::string ChangeSetting(int tile, const std::string& key, const std::string& value);
  std::string Record(int tile, bool start);
  std::string LogPage(const std::string& table, int offset, int count);
  std::string LogTableNames() const;

 private:
  const SessionInfo& Session(int tile) const;  // HostError when no tile has that number
  void RefreshFigures();

  using Clock = std::chrono::steady_clock;
  Host& host_;
  TileBoard tiles_;
  std::vector<DeviceLogin> devices_;
  Clock::time_point lastFigures_ = Clock::now();
  std::map<int, uint64_t> lastCounts_;  // pictures per session at lastFigures_
};

}  // namespace dvrview
