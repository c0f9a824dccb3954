/*
 * Sorts type numbers into cameras and DVRs and looks up a type's model identifier; the two groups
 * never overlap, and numbers such as 10, 33 and 38 are in neither.
 */
#include "sim/src/device/device_kind.h"

#include "live/src/config/device_model_rows.h"

namespace dvrsim {

bool IsCameraType(int type) {
  return (type >= 1 && type <= 6) || (type >= 22 && type <= 25) || type == 32 || type == 35;
}

bool IsDvrType(int type) {
  return (type >= 7 && type <= 9) || (type >= 17 && type <= 21) || (type >= 26 && type <= 31) || type == 34 ||
         type == 36 || type == 37 || type == 39 || type == 40;
}

std::string_view ModelIdentifierOf(int type) {
  for (const onwatch::DeviceModel& model : onwatch::kDeviceModels) {
    if (model.deviceType == type) return model.identifier;
  }
  return {};
}

}  // namespace dvrsim
