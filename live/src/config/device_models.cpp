// The device model table and the look-up of a received model name.
#include "live/src/config/device_models.h"

#include "common/ascii.h"
#include "live/src/config/named_values.h"

namespace onwatch {

std::optional<uint16_t> DeviceTypeForModel(std::string_view received) {
  for (const DeviceModel& model : kDeviceModels) {
    if (dvr::StartsWithIgnoringCase(model.identifier, received)) return model.deviceType;
  }
  return std::nullopt;
}

}  // namespace onwatch
