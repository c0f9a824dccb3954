// The pages the stream engine asks on its own: user/Connect.cgi (the facts of
// its connect block), user/Control.cgi (device control and device property),
// and the audio channel command outside cgi-bin/.
#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

constexpr int kControlView = 2;
constexpr int kControlExtraOption = 3;

// The camera kind of a DVR channel follows its attached device: a plain
// camera, or a PTZ camera of one of three protocols.
int ChannelKind(const Settings& settings, int c) {
  const std::string prefix = "DVR.Device.CH" + std::to_string(c) + ".";
  std::optional<std::string_view> type = settings.Get(prefix + "DeviceType");
  if (!type || !EqualsNoCase(*type, "PTZ")) return 0;
  std::string_view protocol = settings.Get(prefix + "Protocol").value_or("");
  if (EqualsNoCase(protocol, "P-D")) return 18;
  if (EqualsNoCase(protocol, "NORMAL")) return 11;
  if (EqualsNoCase(protocol, "ZRP450")) return 28;
  return 0;
}

}  // namespace

Answer ConnectPage(PageContext& page) {
  if (!page.Is("action", "query")) return Refused(Refusal::kUnknown);
  // The engine asks this once per connection: the device logs who connected.
  page.state.log.Add(kLogSystem, page.state.clock.NowMilliseconds(), 0, "Login " + page.user);
  const DeviceState& state = page.state;
  const DeviceFacts& facts = state.facts;
  const bool dvr = facts.kind == DeviceKind::kDvr;
  Lines lines;
  lines.Add("Device.Type", facts.type)
      .Add("Device.Value", facts.value)
      .Add("Recording.Name", facts.recordingName)
      .Add("Video.Width", facts.width)
      .Add("Video.Height", facts.height)
      .Add("Video.Rate", facts.rate)
      .Add("Video.Channels", facts.channels)
      .Add("Channel.Select", dvr ? 1 : 0)
      .Add("Camera.Kind", facts.cameraKind)
      .Add("Camera.PtzAddress", facts.ptzAddress);
  for (int c = 1; dvr && c <= facts.channels; ++c) {
    const std::string prefix = "Channel." + std::to_string(c) + ".";
    lines.Add(prefix + "Kind", ChannelKind(state.settings, c));
    lines.Add(prefix + "PtzAddress", state.settings.GetInt("DVR.Device.CH" + std::to_string(c) + ".ID", 0));
  }
  lines.Add("ExtraOption.Enabled", facts.type == 23 || facts.type == 35 ? state.extraOption : 0);
  lines.Add("Audio", facts.audio ? 1 : 0);
  return Accepted(lines);
}

Answer ControlPage(PageContext& page) {
  if (page.Is("action", "property")) {
    if (!page.Int("key", 0, 0x7FFFFFFF) || !page.Int("value", 0, 0xFFFF)) return Refused(Refusal::kInvalid);
    return Accepted();
  }
  if (!page.Is("action", "set")) return Refused(Refusal::kUnknown);
  std::optional<int> code = page.Int("code", 0, 255);
  std::optional<std::string_view> text = page.query.Find("value");
  std::optional<int64_t> value = text ? ParseInt(*text) : std::nullopt;
  if (!code || !value) return Refused(Refusal::kInvalid);
  if (*code == kControlView) {
    // The multi-channel view: 0 (or below) every channel, 1.. one of them.
    if (*value > page.state.facts.channels) return Refused(Refusal::kInvalid);
    page.state.viewChannel = *value > 0 ? static_cast<int>(*value) : 0;
    page.changed = true;
  } else if (*code == kControlExtraOption && (page.state.facts.type == 23 || page.state.facts.type == 35)) {
    page.state.extraOption = *value != 0 ? 1 : 0;
    page.changed = true;
  }
  return Accepted();
}

Answer AudioChannelPage(PageContext& page) {
  std::optional<int> channel = page.Int("audio_ch", 0, page.state.facts.channels);
  if (!channel || !page.state.settings.Has("Audio.ActiveChannel")) return Refused(Refusal::kInvalid);
  page.state.settings.Put("Audio.ActiveChannel", std::to_string(*channel));
  page.changed = true;
  return Accepted();
}

}  // namespace dvrsim
