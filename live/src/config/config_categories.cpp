// The key tables, targets and clearing of each configuration category.
#include "live/src/config/config_categories.h"

#include <array>
#include <cstring>
#include <memory>

#include "dvr/onwatch.h"
#include "live/src/config/config_keys.h"

namespace onwatch {

namespace {

// Joins the key families that make up one category's table. The order of the families matters: the
// matcher prefers the key with the lowest index when a line contains several, so moving a family
// can change which entry takes a line.
std::vector<KeyEntry> EntriesOf(int category) {
  using namespace config_keys;
  switch (category) {
    case kCategoryGeneral: return General();
    case kCategoryNetwork: return Network();
    case kCategorySntp: return Sntp();
    case kCategoryNotification: return Notification();
    case kCategoryDvrMisc: return DvrMisc();
    case kCategoryDvrDisplay: return DvrDisplay();
    case kCategoryDvrChannel: return DvrChannels();
    // The same seven families, in the same order, as the DVR part of the whole configuration
    // below, so a DVR line meets its keys in the same relative order in both tables.
    case kCategoryDvr:
      return Concat({DvrTimers(), DvrMisc(), DvrChannels(), DvrDevices(), DvrDetection(), DvrRecording(), DvrDisplay()});
    case kCategoryVideo: return Video();
    case kCategoryAudio: return Audio();
    case kCategoryProperties: return Properties();
    case kCategoryCameraSystem: return CameraSystem();
    case kCategoryCamera: return Concat({CameraSystem(), Camera()});
    case kCategoryDaylight: return Daylight();
    // Sntp() is left out on purpose, because Network() already contains the time-server keys.
    // Account() appears only here, as no category of its own exists for it.
    default:
      return Concat({General(), Account(), Network(), Notification(), Video(), Audio(), Properties(), DvrTimers(),
                     DvrMisc(), DvrChannels(), DvrDevices(), DvrDetection(), DvrRecording(), DvrDisplay(),
                     CameraSystem(), Camera(), Daylight()});
  }
}

// The nested records get parts of their own because the misc, display and channel families also
// serve categories whose record is just that piece. The same keys then write into the nested
// record here and into a stand-alone one there.
void SetDvrTargets(ParseTargets& targets, DvrDvrConfig* dvr) {
  targets.Set(Part::kDvr, dvr);
  targets.Set(Part::kDvrMisc, &dvr->misc);
  targets.Set(Part::kDvrDisplay, &dvr->display);
  targets.Set(Part::kDvrChannels, dvr->channels);
}

void SetCameraTargets(ParseTargets& targets, DvrCameraConfig* camera) {
  targets.Set(Part::kCamera, camera);
  targets.Set(Part::kCameraSystem, &camera->system);
}

}  // namespace

// A number outside 0..14 gets the table of the whole configuration, matching the default branch of
// CategoryTargets. ClearCategoryRecord does not share this fallback.
const KeyTable& CategoryTable(int category) {
  // Built on the first call, all fifteen tables at once, and kept until the program ends, so
  // returned references stay valid. Initialisation of a local static is thread-safe, so concurrent
  // first calls build them once.
  static const auto tables = [] {
    std::array<std::unique_ptr<KeyTable>, kCategoryCount> all;
    for (int c = 0; c < kCategoryCount; ++c) all[c] = std::make_unique<KeyTable>(EntriesOf(c));
    return all;
  }();
  return *tables[category >= 0 && category < kCategoryCount ? category : kCategoryAll];
}

// The cast trusts the category: record must really be of that category's type, or lines are
// written at the wrong offsets. Nothing is zeroed here; clearFirst is only passed on in the
// targets.
ParseTargets CategoryTargets(int category, void* record, bool clearFirst) {
  ParseTargets targets;
  targets.clearFirst = clearFirst;
  switch (category) {
    case kCategoryGeneral: targets.Set(Part::kGeneral, static_cast<DvrGeneralConfig*>(record)); break;
    case kCategoryNetwork: {
      auto* network = static_cast<DvrNetworkConfig*>(record);
      targets.Set(Part::kNetwork, network);
      // Needed because the network table includes the time-server keys, whose part is kSntp rather
      // than kNetwork.
      targets.Set(Part::kSntp, &network->sntp);
      break;
    }
    case kCategorySntp: targets.Set(Part::kSntp, static_cast<DvrSntpConfig*>(record)); break;
    case kCategoryNotification: targets.Set(Part::kNotification, static_cast<DvrNotificationConfig*>(record)); break;
    case kCategoryDvrMisc: targets.Set(Part::kDvrMisc, static_cast<DvrMiscConfig*>(record)); break;
    case kCategoryDvrDisplay: targets.Set(Part::kDvrDisplay, static_cast<DvrDisplayConfig*>(record)); break;
    case kCategoryDvrChannel:
      targets.Set(Part::kDvrChannels, static_cast<DvrChannelConfig*>(record));
      // Here record is one DvrChannelConfig, not the channel array that SetDvrTargets passes for
      // the same part; the flag tells the two apart.
      targets.singleChannel = true;
      break;
    case kCategoryDvr: SetDvrTargets(targets, static_cast<DvrDvrConfig*>(record)); break;
    case kCategoryVideo: targets.Set(Part::kVideo, static_cast<DvrVideoConfig*>(record)); break;
    case kCategoryAudio: targets.Set(Part::kAudio, static_cast<DvrAudioConfig*>(record)); break;
    case kCategoryProperties: targets.Set(Part::kProperties, static_cast<DvrPropertiesConfig*>(record)); break;
    case kCategoryCameraSystem: targets.Set(Part::kCameraSystem, static_cast<DvrCameraSystemConfig*>(record)); break;
    case kCategoryCamera: SetCameraTargets(targets, static_cast<DvrCameraConfig*>(record)); break;
    case kCategoryDaylight: targets.Set(Part::kDaylight, static_cast<DvrDaylightSavingConfig*>(record)); break;
    default: {
      auto* all = static_cast<DvrConfigAllRecord*>(record);
      targets.Set(Part::kGeneral, &all->general);
      targets.Set(Part::kAccount, &all->account);
      targets.Set(Part::kNetwork, &all->network);
      targets.Set(Part::kSntp, &all->network.sntp);
      targets.Set(Part::kNotification, &all->notification);
      targets.Set(Part::kVideo, &all->video);
      targets.Set(Part::kAudio, &all->audio);
      targets.Set(Part::kProperties, &all->properties);
      SetDvrTargets(targets, &all->dvr);
      SetCameraTargets(targets, &all->camera);
      targets.Set(Part::kDaylight, &all->daylight);
      break;
    }
  }
  return targets;
}

void ClearCategoryRecord(int category, void* record) {
  // Indexed by category, so the order must follow ConfigCategory: kCategorySntp is 2 and its size
  // stands third. A forgotten entry would silently become 0, not a compile error.
  static constexpr size_t kSizes[kCategoryCount] = {
      sizeof(DvrGeneralConfig),       sizeof(DvrNetworkConfig),      sizeof(DvrSntpConfig),
      sizeof(DvrNotificationConfig),  sizeof(DvrMiscConfig),         sizeof(DvrDisplayConfig),
      sizeof(DvrChannelConfig),       sizeof(DvrDvrConfig),          sizeof(DvrVideoConfig),
      sizeof(DvrAudioConfig),         sizeof(DvrPropertiesConfig),   sizeof(DvrCameraSystemConfig),
      sizeof(DvrCameraConfig),        sizeof(DvrDaylightSavingConfig), sizeof(DvrConfigAllRecord)};
  if (category < 0 || category >= kCategoryCount) return;
  // The whole configuration keeps its write selection header.
  size_t from = category == kCategoryAll ? sizeof(DvrConfigWriteSelection) : 0;
  // The start moves forward by the header size and the length shrinks by the same amount, so the
  // clearing still ends exactly at the end of the record.
  std::memset(static_cast<std::byte*>(record) + from, 0, kSizes[category] - from);
}

}  // namespace onwatch
