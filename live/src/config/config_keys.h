// The key families of the configuration records, each in the order the device
// protocol tests its keys. A category's table is made of one or more families
// (config_categories.cpp).
#pragma once

#include <vector>

#include "live/src/config/key_table.h"

namespace onwatch::config_keys {

std::vector<KeyEntry> General();
std::vector<KeyEntry> Account();
std::vector<KeyEntry> Network();  // the time-server keys included, in their place
std::vector<KeyEntry> Sntp();
std::vector<KeyEntry> Notification();
std::vector<KeyEntry> Video();
std::vector<KeyEntry> Audio();
std::vector<KeyEntry> Properties();
std::vector<KeyEntry> Daylight();  // lines of the DVR's own daylight saving excluded

std::vector<KeyEntry> DvrTimers();
std::vector<KeyEntry> DvrMisc();
std::vector<KeyEntry> DvrChannels();
std::vector<KeyEntry> DvrDevices();
std::vector<KeyEntry> DvrDetection();
std::vector<KeyEntry> DvrRecording();
std::vector<KeyEntry> DvrDisplay();

std::vector<KeyEntry> CameraSystem();
std::vector<KeyEntry> Camera();  // everything of the camera record but its system part

}  // namespace onwatch::config_keys
