// The configuration categories of Config.cgi answers: which records a
// category's answer fills, with which key table, and how much is zeroed first.
#pragma once

#include <cstddef>
#include <string_view>

#include "live/src/config/key_table.h"

namespace onwatch {

enum ConfigCategory : int {
  kCategoryGeneral = 0,
  kCategoryNetwork = 1,
  kCategorySntp = 2,
  kCategoryNotification = 3,
  kCategoryDvrMisc = 4,
  kCategoryDvrDisplay = 5,
  kCategoryDvrChannel = 6,
  kCategoryDvr = 7,
  kCategoryVideo = 8,
  kCategoryAudio = 9,
  kCategoryProperties = 10,
  kCategoryCameraSystem = 11,
  kCategoryCamera = 12,
  kCategoryDaylight = 13,
  kCategoryAll = 14,
  kCategoryCount = 15
};

// The table of a category (0..14).
const KeyTable& CategoryTable(int category);

// Where a category's answer goes in record, the record's type being the
// category's.
ParseTargets CategoryTargets(int category, void* record, bool clearFirst);

// Zeroes what clearFirst zeroes for the category (everything after the write
// selection header for the whole configuration).
void ClearCategoryRecord(int category, void* record);

}  // namespace onwatch
