#include "sim/src/device/device.h"

#include "sim/src/device/state_file.h"

namespace dvrsim {

bool Device::SaveLocked(const DeviceState& state, std::string& error) const {
  if (statePath_.empty()) return true;
  return SaveStateFile(statePath_, state, error);
}

void Device::SetAdmin(std::string_view user, std::string_view password) {
  std::lock_guard lock(mutex_);
  admins_ = Users();
  admins_.Ensure(user, password);
}

bool Device::IsAdmin(std::string_view user, std::string_view password) {
  std::lock_guard lock(mutex_);
  const User* admin = admins_.Find(user);
  // The name exactly as set: the admin path is not the device's.
  return admin && admin->name == user && admins_.Authenticate(user, password).has_value();
}

}  // namespace dvrsim
