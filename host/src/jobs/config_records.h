// The device's configuration and state records as named values: what
// `config get` prints and the demo summarises. Passwords and the DDNS cookie
// are only said to be set or empty.
#pragma once

#include "dvr/onwatch.h"
#include "host/src/report/fields.h"

namespace dvrview {

void DescribeGeneral(const DvrGeneralConfig& r, Fields& out, const char* prefix = "general.");
void DescribeNetwork(const DvrNetworkConfig& r, Fields& out, const char* prefix = "network.");
void DescribeNotification(const DvrNotificationConfig& r, Fields& out, const char* prefix = "notification.");
void DescribeVideo(const DvrVideoConfig& r, Fields& out, const char* prefix = "video.");
void DescribeAccount(const DvrAccountConfig& r, Fields& out, const char* prefix = "account.");
void DescribeProperties(const DvrPropertiesConfig& r, Fields& out, const char* prefix = "properties.");
// channels: how many of the 16 channel entries the device has (0: all).
void DescribeDvr(const DvrDvrConfig& r, int channels, Fields& out, const char* prefix = "dvr.");
void DescribeCamera(const DvrCameraConfig& r, Fields& out, const char* prefix = "camera.");
void DescribeOnlineUsers(const DvrOnlineUsersRecord& r, Fields& out);
void DescribeDeviceTime(const DvrDeviceTimeRecord& r, Fields& out);
void DescribeEventLog(const DvrEventLogRecord& r, Fields& out);
void DescribeDiskList(const DvrDiskListRecord& r, Fields& out);
void DescribePtzLimits(const DvrPtzLimitsRecord& r, Fields& out);
void DescribePtzLocation(const DvrPtzLocationRecord& r, Fields& out);
void DescribePtzPresets(const DvrPtzPresetListRecord& r, Fields& out);
void DescribeCruise(const DvrCameraConfig& r, int sequence, Fields& out);
void DescribeLoginInfo(const DvrLoginInfoRecord& r, Fields& out);
void DescribeSntp(const DvrSntpConfig& r, Fields& out, const char* prefix = "sntp.");
void DescribeClientAddress(const DvrClientAddressRecord& r, Fields& out);
void DescribeDdnsImage(const DvrDdnsImageRecord& r, Fields& out);
void DescribeCapability(const DvrCapabilityRecord& r, Fields& out);

// The short summary of a whole-configuration read that the demo shows.
void SummariseAll(const DvrConfigAllRecord& r, int channels, Fields& out);

}  // namespace dvrview
