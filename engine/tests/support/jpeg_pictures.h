// JPEG pictures for the test device: one encoded picture of a plain colour
// per size, and a copy that carries a device time comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvrengine::testing {

// A baseline JPEG of width x height in one colour (Y, Cb, Cr).
std::vector<uint8_t> EncodePlainJpeg(int width, int height, uint8_t y, uint8_t cb, uint8_t cr);
// The picture with a comment segment "devtime=<time>" right after its start marker.
std::vector<uint8_t> WithDeviceTime(const std::vector<uint8_t>& jpeg, const std::string& deviceTime);

}  // namespace dvrengine::testing
