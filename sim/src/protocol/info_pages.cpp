// The pages that tell what the device is: guest/Login.cgi, nobody/Machine.cgi
// and supervisor/Firmware.cgi; and user/Image.cgi, the DVR's channel choice.
#include "sim/src/protocol/page.h"

namespace dvrsim {

// Both items must match; anything else counts as an unknown request, not as an invalid argument.
Answer FirmwarePage(PageContext& page) {
  if (!page.Is("action", "get") || !page.Is("information", "version")) return Refused(Refusal::kUnknown);
  return Accepted(Lines().Add("Firmware-Version", page.state.facts.firmware));
}

// Reads nothing from the query, so any request that reaches it gets the same facts. Its entry in
// kPages asks for guest level only, which a caller let in by anonymous login has.
Answer LoginPage(PageContext& page) {
  const DeviceFacts& facts = page.state.facts;
  return Accepted(Lines()
                      .Add("Firmware-Version", facts.firmware)
                      .Add("Product-ID-Minor", ModelIdentifierOf(facts.type))
                      .Add("Stream-Format", facts.audio ? "MJPEG AUDIO" : "MJPEG"));
}

Answer MachinePage(PageContext& page) {
  if (!page.Is("action", "get_capability")) return Refused(Refusal::kUnknown);
  const DeviceFacts& facts = page.state.facts;
  // The kind decides the product type and whether there is a video output; the other facts come
  // from the state or are fixed texts. A width of 640 and a height of 480 give the resolution
  // "640x480".
  const bool dvr = facts.kind == DeviceKind::kDvr;
  return Accepted(Lines()
                      .Add("Product.Type", dvr ? "DVR" : "IPCAM")
                      .Add("Product.ID", ModelIdentifierOf(facts.type))
                      .Add("Video.Input.Num", facts.channels)
                      .Add("Video.Stream.Num", 1)
                      .Add("Video.Output.Num", dvr ? 1 : 0)
                      .Add("Video.Format", "NTSC,PAL")
                      .Add("Video.Format.Default", "PAL")
                      .Add("Video.Resolution", std::to_string(facts.width) + "x" + std::to_string(facts.height))
                      .Add("Video.Quality", "BEST,HIGH,NORMAL,BASIC")
                      .Add("Audio.Input.Num", facts.audio ? 1 : 0)
                      .Add("Audio.Output.Num", facts.audio ? 1 : 0));
}

// Only a DVR has this page; another kind of device answers as if the page did not exist.
Answer ImagePage(PageContext& page) {
  if (page.state.facts.kind != DeviceKind::kDvr || !page.Is("action", "set")) return Refused(Refusal::kUnknown);
  // Starts at 1, so the view of all channels, kept as 0, cannot be chosen here; Control.cgi can
  // choose it with its view code.
  std::optional<int> channel = page.Int("channel", 1, page.state.facts.channels);
  if (!channel) return Refused(Refusal::kInvalid);
  page.state.viewChannel = *channel;
  // Without this the choice would hold in memory but would not be written to the state file by
  // this request.
  page.changed = true;
  return Accepted();
}

}  // namespace dvrsim
