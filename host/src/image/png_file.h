// Pictures written as PNG files, and read back (for the tests and for
// checking what was written).
#pragma once

#include <filesystem>
#include <optional>

#include "host/src/core/picture.h"

namespace dvrview {

// Writes picture as an 8-bit RGB PNG; HostError when it cannot be written.
void WritePng(const Picture& picture, const std::filesystem::path& path);

// The picture in a PNG file, as 8-bit RGB; nullopt when it is not a PNG
// that can be read.
std::optional<Picture> ReadPng(const std::filesystem::path& path);

}  // namespace dvrview
