// The writes of device settings, users and state.
#include "live/src/writer/settings_writes.h"

#include "common/ascii.h"
#include "live/src/cgi/cgi_request.h"
#include "live/src/config/named_values.h"
#include "live/src/state/device_types.h"
#include "live/src/writer/channel_count.h"
#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {

// Every text of a user record must end inside its field.
bool IsComplete(const DvrUserWrite& user) {
  // Checked before the texts are used, so that a field filled to its last byte without a
  // terminator is refused.
  return IsTerminated(user.userName) && IsTerminated(user.password) && IsTerminated(user.group) &&
         IsTerminated(user.lifetime);
}

// The pattern needs exactly four %s, in the order user name, password, group, lifetime; another
// number makes Format throw. The texts are percent-encoded, so a '&' in a password is sent as %26
// and does not start a new query item.
int WriteUser(DeviceWriter& writer, const char* pattern, const DvrUserWrite& user) {
  if (!IsComplete(user)) return 0;
  return writer.Write(Format(pattern, FieldText(user.userName), FieldText(user.password), FieldText(user.group),
                             FieldText(user.lifetime)));
}

}  // namespace

// The device type picks the key family: numbered channels for a DVR, the single Video.I0 input for
// a camera, where the channel field is not read.
int WriteColour(DeviceWriter& writer, const DvrColourWrite& colour) {
  std::string path = kConfigSet;
  const unsigned type = writer.deviceType();
  if (device_types::IsDvr(type)) {
    // Channel 0..15 is one channel (1..16), a negative one every channel; the
    // range is checked before the channel is counted from 1.
    if (colour.channel >= DVR_CHANNELS) return 0;
    int first = 1;
    // Used only for a negative channel. Without a kept connect block the count comes from the
    // class of the device type alone.
    int last = WrittenChannelCount(writer.connect(), type, ClassOrder::kFewestFirst);
    if (colour.channel >= 0) {
      // The record counts channels from 0 and the keys from 1, so channel 4 writes CH5. An
      // explicit channel does not need a known channel count.
      first = last = colour.channel + 1;
    } else if (last == 0) {
      // Every channel was asked for, but neither the connection nor the type gives a number, so no
      // request is sent.
      return 0;
    }
    // All channels go into one request, so one answer decides the result for the whole range.
    for (int c = first; c <= last; ++c) {
      AppendFormat(path,
                   "&DVR.Camera.CH%d.Brightness=%d&DVR.Camera.CH%d.Contrast=%d&DVR.Camera.CH%d.Hue=%d"
                   "&DVR.Camera.CH%d.Sue=%d",
                   c, colour.brightness, c, colour.contrast, c, colour.hue, c, colour.saturation);
    }
  } else if (device_types::IsCamera(type)) {
    AppendFormat(path, "&Video.I0.Brightness=%d&Video.I0.Contrast=%d&Video.I0.Hue=%d&Video.I0.Saturation=%d",
                 colour.brightness, colour.contrast, colour.hue, colour.saturation);
  } else {
    return 0;
  }
  return writer.Write(path);
}

// The numbers are sent as the caller gave them, without range checks or leading zeros: March is
// month=3. Seconds are added only when the record asks for them.
int WriteClock(DeviceWriter& writer, const DvrClockWrite& clock) {
  const SYSTEMTIME& t = clock.time;
  std::string path = Format("supervisor/Time.cgi?action=set&year=%d&month=%d&day=%d&hour=%d&minute=%d", t.wYear,
                            t.wMonth, t.wDay, t.wHour, t.wMinute);
  if (clock.withSeconds != 0) AppendFormat(path, "&second=%d", t.wSecond);
  return writer.Write(path);
}

int WriteAudioChannel(DeviceWriter& writer, const int32_t& channel) {
  // This command lives outside cgi-bin/, and the device's answer is not examined.
  const SessionAddress& address = writer.address();
  // The URL is built by hand because the writer's base URL already ends in cgi-bin/.
  std::string url = "http://" + address.address + ":" + std::to_string(address.port) + "/";
  AppendFormat(url, "OPTION:SET_PARAMETER&audio_ch=%d", channel);
  CgiExchange exchange(DeviceWriter::kAnswerCapacity);
  // A result of 1 means only that the engine's request was answered, whereas writes sent through
  // writer.Write also need accepted framing.
  return exchange.Request(writer.engine(), writer.number(), writer.credentials(), url) == 1 ? 1 : 0;
}

int ClearEventLog(DeviceWriter& writer) {
  return writer.Write("supervisor/Log.cgi?action=query&type=event_log&command=clean");
}

int DeleteUser(DeviceWriter& writer, const DvrUserWrite& user) {
  // Only the user name is sent, so the other texts of the record are not checked.
  if (!IsTerminated(user.userName)) return 0;
  return writer.Write(Format("supervisor/PwdGrp.cgi?action=del&user=%s", FieldText(user.userName)));
}

int AddUser(DeviceWriter& writer, const DvrUserWrite& user) {
  return WriteUser(writer, "supervisor/PwdGrp.cgi?action=add&user=%s&pwd=%s&grp=%s&lifetime=%s", user);
}

int UpdateUser(DeviceWriter& writer, const DvrUserWrite& user) {
  // The session's copy of the password may change only after the device accepted the update;
  // otherwise the session would keep a password the device does not have.
  if (WriteUser(writer, "supervisor/PwdGrp.cgi?action=update&user=%s&pwd=%s&grp=%s&lifetime=%s", user) != 1) {
    return 0;
  }
  // The session's own user: later requests of the session must use the new
  // password. User names are compared without regard to case, as the device
  // does; passwords exactly, so that a change of letter case is kept too.
  dvr::MutexLock lock(writer.session().dataLock());
  DvrLoginParams& login = writer.session().record().login;
  if (dvr::EqualsIgnoringCase(FieldText(user.userName), FieldText(login.userName)) &&
      FieldText(user.password) != FieldText(login.password)) {
    CopyTextField(login.password, FieldText(user.password));
  }
  // Also reached when the updated user is not the session's own: the device accepted the change,
  // and the session needs no update.
  return 1;
}

int WriteMaxUsers(DeviceWriter& writer, const int32_t& maxUsers) {
  return writer.Write(Format("supervisor/PwdGrp.cgi?action=update&max_user=%d", maxUsers));
}

// Any non-zero value enables the login, not just 1.
int WriteAnonymousLogin(DeviceWriter& writer, const int32_t& enable) {
  return writer.Write(enable != 0 ? "supervisor/PwdGrp.cgi?action=update&AnonymousLogin=ENABLE"
                                  : "supervisor/PwdGrp.cgi?action=update&AnonymousLogin=DISABLE");
}

int WriteTimeServer(DeviceWriter& writer, const DvrTimeServerWrite& server) {
  if (!IsTerminated(server.serverName)) return 0;
  return writer.Write(
      Format("user/Config.cgi?action=set&Network.SNTP.GMT=%d&Network.SNTP.GMTOffset=%d&Network.SNTP.ServerName=%s",
             server.gmt, server.gmtOffset, FieldText(server.serverName)));
}

int SyncTime(DeviceWriter& writer) { return writer.Write("supervisor/Time.cgi?action=sync"); }

// The kind selects the request. Kind 0 starts playback and does not use the channel; kinds 1 and 2
// search for events on a channel and differ only in the word alarm or motion. Another kind returns
// 0 without a request.
int StartSearch(DeviceWriter& writer, const DvrSearchStartWrite& search) {
  const SYSTEMTIME& t = search.start;
  // The spaces between the six numbers of start_time are part of the
  // protocol and go as they are.
  switch (search.kind) {
    case 0:
      return writer.Write(Format("supervisor/NetworkBk.cgi?action=playback&hdd_num=%d&&start_time=%d %d %d %d %d %d",
                                 search.diskNumber, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond));
    case 1:
    case 2:
      return writer.Write(Format(search.kind == 1 ? "supervisor/NetworkBk.cgi?action=event_search&hdd_num=%d"
                                                    "&event=alarm&channel=%d&start_time=%d %d %d %d %d %d"
                                                  : "supervisor/NetworkBk.cgi?action=event_search&hdd_num=%d"
                                                    "&event=motion&channel=%d&start_time=%d %d %d %d %d %d",
                                 search.diskNumber, search.channel, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                 t.wSecond));
    default: return 0;
  }
}

int WriteRawPath(DeviceWriter& writer, const char* path) {
  // The host's own request: its path goes as it is.
  return writer.Write(path);
}

// This write goes through the engine's own DeviceProperty call instead of a CGI request. The
// session takes over the bytes as they stand after that call, and only if it returned 1.
int WriteDeviceProperty(DeviceWriter& writer, DvrDevicePropertyWrite& bytes) {
  if (writer.engine().DeviceProperty(writer.number(), bytes) != 1) return 0;
  // A byte of 255 leaves the session's value alone: with propertyByte1 at 255 and propertyByte2 at
  // 3, only the second byte is updated.
  constexpr uint8_t kKeep = 255;
  Session& session = writer.session();
  dvr::MutexLock lock(session.dataLock());
  DvrLoginParams& login = session.record().login;
  // The session may have no kept connect block, hence the checks below. When it has one, it must
  // change together with the login block so that both hold the same bytes.
  DvrConnectBlock* kept = session.keptConnect();
  if (bytes.propertyByte1 != kKeep) {
    login.devicePropertyByte1 = bytes.propertyByte1;
    if (kept) kept->devicePropertyByte1 = bytes.propertyByte1;
  }
  if (bytes.propertyByte2 != kKeep) {
    login.devicePropertyByte2 = bytes.propertyByte2;
    if (kept) kept->devicePropertyByte2 = bytes.propertyByte2;
  }
  return 1;
}

// Each of the low six bits of the selection adds one key to a single request; selection 0x5, for
// example, sends ErrorCount and ICMP8. The lock time is multiplied in 64 bits, so 5 becomes 300
// and a large 32-bit value does not overflow.
int WriteFilter(DeviceWriter& writer, const DvrNetworkFilter& filter) {
  const int32_t selection = filter.writeSelection;
  if ((selection & 0x3F) == 0) return 0;  // nothing selected
  // The rules text has to be terminated only when it is selected; otherwise its content does not
  // matter.
  if ((selection & 0x20) != 0 && !IsTerminated(filter.inputRules)) return 0;
  std::string path = kConfigSet;
  if (selection & 0x1) AppendFormat(path, "&Network.Filter.ErrorCount=%d", filter.errorCount);
  // The device counts the lock time in seconds.
  if (selection & 0x2) AppendFormat(path, "&Network.Filter.ErrorLocktime=%d", int64_t{filter.errorLocktime} * 60);
  if (selection & 0x4) path += filter.icmp8 ? "&Network.Filter.ICMP8=ENABLE" : "&Network.Filter.ICMP8=DISABLE";
  if (selection & 0x8) path += filter.enabled ? "&Network.Filter.Enabled=YES" : "&Network.Filter.Enabled=NO";
  if (selection & 0x10) {
    path += filter.inputPolicy ? "&Network.Filter.Input.Policy=ALLOW" : "&Network.Filter.Input.Policy=DENY";
  }
  if (selection & 0x20) AppendFormat(path, "&Network.Filter.Input.Rules=%s", FieldText(filter.inputRules));
  return writer.Write(path);
}

}  // namespace onwatch
