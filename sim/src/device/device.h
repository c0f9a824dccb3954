// One simulated device: its state behind one lock, the streams it serves, its
// event notices, and where its state file is kept.
//
// Lock order: Device::mutex_, then StreamRegistry's and EventBus's own locks.
// Nothing is called back while mutex_ is held.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "sim/src/device/device_state.h"
#include "sim/src/device/event_bus.h"
#include "sim/src/device/stream_registry.h"

namespace dvrsim {

class Device {
 public:
  // statePath empty: nothing is kept across restarts.
  Device(Profile profile, std::string statePath) : state_(std::move(profile)), statePath_(std::move(statePath)) {}

  // The state, for as long as the caller holds the lock.
  class Locked {
   public:
    explicit Locked(Device& device) : lock_(device.mutex_), state_(device.state_) {}
    DeviceState& operator*() const { return state_; }
    DeviceState* operator->() const { return &state_; }

   private:
    std::unique_lock<std::mutex> lock_;
    DeviceState& state_;
  };
  Locked Lock() { return Locked(*this); }

  StreamRegistry& streams() { return streams_; }
  EventBus& events() { return events_; }

  // Writes the state file after a change (the caller holds the lock); false
  // with a reason when it could not be written.
  bool SaveLocked(const DeviceState& state, std::string& error) const;
  const std::string& statePath() const { return statePath_; }

  // The admin path's own credentials, kept as a password hash.
  void SetAdmin(std::string_view user, std::string_view password);
  bool IsAdmin(std::string_view user, std::string_view password);

 private:
  std::mutex mutex_;
  DeviceState state_;  // guarded by mutex_
  const std::string statePath_;
  Users admins_;  // the one account of the admin path
  StreamRegistry streams_;
  EventBus events_;
};

}  // namespace dvrsim
