// Write codes of device settings, users and state: each builds its request
// from the caller's record and sends it through the writer. 1 when the device
// accepted, else 0 (0 without a request for bad input).
#pragma once

#include "dvr/onwatch.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

int WriteColour(DeviceWriter& writer, const DvrColourWrite& colour);            // 9
int WriteClock(DeviceWriter& writer, const DvrClockWrite& clock);               // 10
int WriteAudioChannel(DeviceWriter& writer, const int32_t& channel);            // 11
int ClearEventLog(DeviceWriter& writer);                                        // 12
int DeleteUser(DeviceWriter& writer, const DvrUserWrite& user);                 // 13
int AddUser(DeviceWriter& writer, const DvrUserWrite& user);                    // 14
int UpdateUser(DeviceWriter& writer, const DvrUserWrite& user);                 // 15
int WriteMaxUsers(DeviceWriter& writer, const int32_t& maxUsers);               // 16
int WriteAnonymousLogin(DeviceWriter& writer, const int32_t& enable);           // 17
int WriteTimeServer(DeviceWriter& writer, const DvrTimeServerWrite& server);    // 18
int SyncTime(DeviceWriter& writer);                                             // 19
int StartSearch(DeviceWriter& writer, const DvrSearchStartWrite& search);       // 31
int WriteRawPath(DeviceWriter& writer, const char* path);                       // 32
int WriteDeviceProperty(DeviceWriter& writer, DvrDevicePropertyWrite& bytes);   // 33
int WriteFilter(DeviceWriter& writer, const DvrNetworkFilter& filter);          // 34

}  // namespace onwatch
