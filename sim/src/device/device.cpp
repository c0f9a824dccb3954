#include "sim/src/device/device.h"

#include "sim/src/device/password_hash.h"
#include "sim/src/device/state_file.h"

namespace dvrsim {

bool Device::SaveLocked(const DeviceState& state, std::string& error) const {
  if (statePath_.empty()) return true;
  return SaveStateFile(statePath_, state, error);
}

void Device::SetAdmin(std::string_view user, std::string_view password) {
  adminUser_ = user;
  adminHash_ = HashPassword(password);
}

bool Device::IsAdmin(std::string_view user, std::string_view password) const {
  return !adminUser_.empty() && user == adminUser_ && PasswordMatches(adminHash_, password);
}

}  // namespace dvrsim
