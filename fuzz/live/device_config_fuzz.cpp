// GetDeviceConfig over the whole exchange: any query code for a session of
// any device type, with connection parameters as the host filled them, and an
// engine whose answer is arbitrary and whose reported byte count may be
// anything (more than the room it had, negative, or less than it wrote). The
// record is one the host filled beforehand (the anchor list read does not
// clear it). Besides the checks of what lands in a record, a camera read of a
// plain camera must leave its presets ordered by number and its cruise
// sequences holding at most their table, with nothing behind their count.
//
// Input: byte 0 the query code, byte 1 the device type, byte 2 how the engine
// reports the byte count (0 as written, 1 the room it had, 2 one more than
// that, 3 the 32-bit value of bytes 7..10), bytes 3..6 the pattern the host's
// record holds, bytes 7..10 the int parameter (the sequence of the anchor list
// read), then the connection parameters record, then the answer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "fuzz/live/fuzz_engine.h"
#include "fuzz/live/record_checks.h"

namespace {

using dvr::fuzzing::Require;
using namespace onwatch::fuzzing;

constexpr uint16_t kDeviceTypes[] = {2, 5, 22, 24, 25, 35, 7, 31, 39, 40};

union AnyRecord {
  DvrConfigAllRecord all;
  DvrDdnsImageRecord ddns;
  DvrDiskListRecord disks;
  DvrCameraConfig camera;
  DvrAccountConfig account;
  DvrEventLogRecord log;
};

TextFields TextsOf(int code) {
  TextFields t;
  switch (code) {
    case 1: AllTexts(t, 0); break;
    case 2: GeneralTexts(t, 0); break;
    case 3: case 26: NetworkTexts(t, 0); break;
    case 5: VideoTexts(t, 0); break;
    case 6: case 24: CameraTexts(t, 0); break;
    case 7: case 8: DvrTexts(t, 0); break;
    case 10: OnlineUsersTexts(t, 0); break;
    case 12: AccountTexts(t, 0); break;
    case 13: PropertiesTexts(t, 0); break;
    case 15: case 16: case 17: EventLogTexts(t, 0); break;
    case 23: PtzPresetListTexts(t, 0); break;
    case 25: LoginInfoTexts(t, 0); break;
    case 27: SntpTexts(t, 0); break;
    case 28: t.push_back({0, sizeof(DvrClientAddressRecord::address)}); break;
    case 29: t.push_back({0, sizeof(DvrDdnsImageRecord::cookie)}); break;
    case 30: CapabilityTexts(t, 0); break;
    default: break;
  }
  return t;
}

bool IsPlainCamera(uint16_t type) { return (type >= 1 && type <= 6) || type == 24 || type == 25; }

// The order a plain camera's read leaves: presets by number, cruise
// sequences within their table and empty behind their count.
void CheckOrdered(const DvrCameraConfig& camera) {
  const int presets = std::clamp(camera.presetCount, 0, DVR_CAMERA_PRESETS);
  for (int i = 0; i + 1 < presets; ++i) {
    Require(camera.presets[i].number <= camera.presets[i + 1].number, "presets are ordered by number");
  }
  static const DvrCruiseAnchor kEmpty{};
  for (const DvrCruiseSequence& sequence : camera.sequences) {
    Require(sequence.count >= 0 && sequence.count <= DVR_CRUISE_ANCHORS, "a sequence counts at most its table");
    for (int k = sequence.count; k < DVR_CRUISE_ANCHORS; ++k) {
      Require(std::memcmp(&sequence.anchors[k], &kEmpty, sizeof kEmpty) == 0, "nothing lies behind the count");
    }
  }
}

void CheckRecord(int code, uint16_t type, int result, const AnyRecord& before, const AnyRecord& after) {
  CheckTexts(reinterpret_cast<const uint8_t*>(&before), reinterpret_cast<const uint8_t*>(&after), TextsOf(code));
  switch (code) {
    case 1:
      CheckAccount(before.all.account, after.all.account);
      CheckCamera(before.all.camera, after.all.camera);
      if (result == 1 && IsPlainCamera(type)) CheckOrdered(after.all.camera);
      break;
    case 6:
    case 24:
      CheckCamera(before.camera, after.camera);
      if (code == 6 && result == 1 && IsPlainCamera(type)) CheckOrdered(after.camera);
      break;
    case 12: CheckAccount(before.account, after.account); break;
    case 15: case 16: case 17: CheckEventLog(before.log, after.log); break;
    case 19: case 20: CheckDiskList(before.disks, after.disks); break;
    default: break;
  }
}

struct World {
  FuzzEngine engine;
  int sessions[std::size(kDeviceTypes)] = {};
  World() {
    engine.answer = [](const std::string&, int) { return FuzzAnswer{"0\nOK\n", std::nullopt, 1}; };
    LiveDllInitial(nullptr, nullptr, engine.com());
    LiveSetCloseAll(1);
    LiveSetDdnsServer("http://ddns.example.net/cgi-bin/");
    for (size_t k = 0; k < std::size(kDeviceTypes); ++k) {
      engine.device.deviceType = kDeviceTypes[k];
      engine.device.channelCount = 16;
      DvrLoginParams block{};
      std::snprintf(block.address, sizeof block.address, "10.0.0.%zu", k + 1);
      std::strcpy(block.userName, "admin");
      std::strcpy(block.password, "secret");
      block.httpPort = 80;
      sessions[k] = Login(0, nullptr, &block, nullptr, 0);
      Require(sessions[k] > 0, "every device logs in");
    }
  }
};

// The reported byte count of a request that had room for capacity bytes.
int Reported(uint8_t mode, int capacity, int written, int32_t value) {
  switch (mode % 4) {
    case 0: return written;
    case 1: return capacity;
    case 2: return capacity + 1;
    default: return value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 11 + sizeof(DvrConnectionParams);
  if (size < kHeader) return 0;
  static World world;
  const unsigned code = data[0] % 32;
  const size_t typeIndex = data[1] % std::size(kDeviceTypes);
  int32_t value = 0;
  std::memcpy(&value, data + 7, sizeof value);
  DvrConnectionParams params{};
  std::memcpy(&params, data + 11, sizeof params);
  const std::string body(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

  world.engine.answer = [&](const std::string&, int capacity) {
    const int written = static_cast<int>(std::min<size_t>(body.size(), static_cast<size_t>(capacity)));
    return FuzzAnswer{body, Reported(data[2], capacity, written, value), 1};
  };

  static AnyRecord record;
  static AnyRecord before;
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t k = 0; k < sizeof record; ++k) bytes[k] = data[3 + k % 4];
  if (code == 19 || code == 20) {
    // A search list is the host's once handed over: a read starts a new one.
    record.disks.firstNode = record.disks.lastNode = nullptr;
    record.disks.searchCount = 0;
  }
  before = record;

  const int session = world.sessions[typeIndex];
  void* parameters = code == 24 ? static_cast<void*>(&value) : static_cast<void*>(&params);
  const int result = GetDeviceConfig(session, code, parameters, &record);
  CheckRecord(static_cast<int>(code), kDeviceTypes[typeIndex], result, before, record);
  if (code == 19 || code == 20) {
    for (DvrSearchNode* node = record.disks.firstNode; node != nullptr;) {
      DvrSearchNode* next = node->next;
      HeapFree(GetProcessHeap(), 0, node);
      node = next;
    }
  }
  return 0;
}
