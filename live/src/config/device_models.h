// The model table: the model identifiers devices report (Product-ID-Minor of
// Login.cgi, Product.ID of Machine.cgi) and the device type each stands for.
// The rows are in device_model_rows.h, which the device simulator shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "live/src/config/device_model_rows.h"

namespace onwatch {

// The device type of the first row whose identifier begins with received
// (ASCII case ignored), or nothing.
std::optional<uint16_t> DeviceTypeForModel(std::string_view received);

}  // namespace onwatch
