// Record parsers of the answers that are not configuration categories: users
// online, client address, device clock, event log, disk and search lists, PTZ
// state, login information, capability, the DDNS image, the user list of
// PwdGrp.cgi and the firmware version. Each gets the data lines of an
// accepted answer that has at least one.
#pragma once

#include <string_view>

#include "dvr/onwatch.h"

namespace onwatch::answers {

void OnlineUsers(std::string_view data, DvrOnlineUsersRecord& record, bool clearFirst);
void ClientAddress(std::string_view data, DvrClientAddressRecord& record, bool clearFirst);
void DeviceTime(std::string_view data, DvrDeviceTimeRecord& record, bool clearFirst);
void EventLog(std::string_view data, DvrEventLogRecord& record, bool clearFirst);
// Search nodes are process-heap blocks that the host frees.
void DiskList(std::string_view data, DvrDiskListRecord& record, bool clearFirst);
void PtzLimits(std::string_view data, DvrPtzLimitsRecord& record, bool clearFirst);
void PtzLocation(std::string_view data, DvrPtzLocationRecord& record);
void PtzPresetList(std::string_view data, DvrPtzPresetListRecord& record);
void LoginInfo(std::string_view data, DvrLoginInfoRecord& record, bool clearFirst);
void Capability(std::string_view data, DvrCapabilityRecord& record, bool clearFirst);
// body: the whole answer as received (the image bytes are binary).
void DdnsImage(std::string_view data, std::string_view body, DvrDdnsImageRecord& record, bool clearFirst);
void UserList(std::string_view data, DvrAccountConfig& record, bool clearFirst);
void Firmware(std::string_view data, DvrPropertiesConfig& record, bool clearFirst);

}  // namespace onwatch::answers
