// `config set KEY=VALUE`: the settings dvrview can change, each with the
// write code of the live library it goes through and the query that reads
// it back. Keys are spelled as the device spells them; <n> is a channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/src/core/host.h"

namespace dvrview {

struct SettingName {
  const char* key;
  unsigned writeCode;
  const char* what;
};

// Every setting, for --help and for error messages.
const std::vector<SettingName>& SettingNames();

// What the write code is, in a few words.
const char* WriteCodeName(unsigned code);

struct SettingChange {
  std::string key;
  std::string value;     // as written
  unsigned writeCode = 0;
  std::string readBack;  // as read from the device afterwards
};

// Writes one KEY=VALUE through session and reads it back. HostError for an
// unknown key, a value the setting cannot take, a write the device refused,
// or a read that failed.
SettingChange ChangeSetting(Host& host, int session, std::string_view assignment);

}  // namespace dvrview
