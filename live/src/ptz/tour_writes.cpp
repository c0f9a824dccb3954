// The preset, anchor and cruise writes of a camera's tours.
#include "live/src/ptz/tour_writes.h"

#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {
// Preset and sequence names are used up to their 16 bytes, terminated or not.
std::string_view NameOf(const char (&name)[16]) { return FieldText(name); }
}  // namespace

// Sends the number alone; the name and position in the record play no part.
int DeletePreset(DeviceWriter& writer, const DvrPreset& preset) {
  return writer.Write(Format("supervisor/Preset.cgi?action=del&no=%d", preset.number));
}

// The record's number is not sent, so a preset meant for a given number goes through InsertPreset
// instead. All four position values go out as they stand: unlike in UpdatePreset, a -1 here is
// sent as a value.
int AddPreset(DeviceWriter& writer, const DvrPreset& preset) {
  return writer.Write(Format("supervisor/Preset.cgi?action=add&name=%s&pan=%d&tilt=%d&zoom=%d&focus=%d",
                             NameOf(preset.name), preset.pan, preset.tilt, preset.zoom, preset.focus));
}

int InsertPreset(DeviceWriter& writer, const DvrPreset& preset) {
  return writer.Write(Format("supervisor/Preset.cgi?action=insert&no=%d&name=%s&pan=%d&tilt=%d&zoom=%d&focus=%d",
                             preset.number, NameOf(preset.name), preset.pan, preset.tilt, preset.zoom,
                             preset.focus));
}

// Builds the query piece by piece. Number 3 with an empty name, pan 100 and -1 elsewhere gives
// "action=update&no=3&pan=100". A zeroed record is not an empty update: its zeros are sent as
// positions. An existing name cannot be cleared this way.
int UpdatePreset(DeviceWriter& writer, const DvrPreset& preset) {
  // Only what the host gives: an empty name and values of -1 stay as they are.
  std::string path = Format("supervisor/Preset.cgi?action=update&no=%d", preset.number);
  if (!NameOf(preset.name).empty()) AppendFormat(path, "&name=%s", NameOf(preset.name));
  if (preset.pan != -1) AppendFormat(path, "&pan=%d", preset.pan);
  if (preset.tilt != -1) AppendFormat(path, "&tilt=%d", preset.tilt);
  if (preset.zoom != -1) AppendFormat(path, "&zoom=%d", preset.zoom);
  if (preset.focus != -1) AppendFormat(path, "&focus=%d", preset.focus);
  return writer.Write(path);
}

int DeleteAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor) {
  return writer.Write(Format("supervisor/Cruise.cgi?action=del_anchor&sequence=%d&anchor_no=%d", anchor.sequence,
                             anchor.anchorNumber));
}

// Neither anchorNumber nor speedCount is looked at: the three speeds are sent whatever the count
// says.
int AddAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor) {
  return writer.Write(
      Format("supervisor/Cruise.cgi?action=add_anchor&sequence=%d&preset_no=%d&dwell_time=%d&speed=%d;%d;%d",
             anchor.sequence, anchor.presetNumber, anchor.dwellTime, anchor.speedPan, anchor.speedTilt,
             anchor.speedZoom));
}

int InsertAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor) {
  return writer.Write(Format(
      "supervisor/Cruise.cgi?action=insert_anchor&sequence=%d&anchor_no=%d&preset_no=%d&dwell_time=%d&speed=%d;%d;%d",
      anchor.sequence, anchor.anchorNumber, anchor.presetNumber, anchor.dwellTime, anchor.speedPan, anchor.speedTilt,
      anchor.speedZoom));
}

// The preset number goes out with every update, so the caller must fill it in even when only the
// dwell time or speed changes.
int UpdateAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor) {
  std::string path = Format("supervisor/Cruise.cgi?action=update_anchor&sequence=%d&anchor_no=%d&preset_no=%d",
                            anchor.sequence, anchor.anchorNumber, anchor.presetNumber);
  if (anchor.dwellTime != -1) AppendFormat(path, "&dwell_time=%d", anchor.dwellTime);
  // speedCount sets how many speeds join the semicolon list, in the order pan, tilt, zoom. With
  // speeds 5, 6 and 7, a count of 2 sends "&speed=5;6", 3 or more sends "&speed=5;6;7", and 0 or
  // less sends no speed.
  if (anchor.speedCount == 1) AppendFormat(path, "&speed=%d", anchor.speedPan);
  if (anchor.speedCount == 2) AppendFormat(path, "&speed=%d;%d", anchor.speedPan, anchor.speedTilt);
  if (anchor.speedCount >= 3) {
    AppendFormat(path, "&speed=%d;%d;%d", anchor.speedPan, anchor.speedTilt, anchor.speedZoom);
  }
  return writer.Write(path);
}

// The bits of cruiseWriteSelection choose the settings, while each sequence's nameWriteFlag
// chooses its name independently of the mask.
int WriteCruise(DeviceWriter& writer, const DvrCameraConfig& camera) {
  const int32_t mask = camera.cruiseWriteSelection;
  std::string path = "supervisor/Cruise.cgi?";
  if (mask & 0x1) path += camera.cruiseMode == 0 ? "&mode=Sequence" : "&mode=AutoPan";

  // One sequence name goes with the settings; any further changed ones follow.
  int firstNamed = DVR_CRUISE_SEQUENCES;
  // Sequences count from 0 here and from 1 on the device. When no name is flagged, firstNamed
  // keeps the value DVR_CRUISE_SEQUENCES and the loop after the write does not run.
  for (int s = 0; s < DVR_CRUISE_SEQUENCES; ++s) {
    if (camera.sequences[s].nameWriteFlag != 0) {
      firstNamed = s;
      AppendFormat(path, "&sequence=%d&name=%s", s + 1, NameOf(camera.sequences[s].name));
      break;
    }
  }
  if (mask & 0x2) AppendFormat(path, "&activeseq=%d", camera.cruiseActiveSeq);
  // The auto-pan items share one "action=autopan".
  bool autoPan = false;
  // Takes a format with a single %d for its value. Mask 0xC with limits 10 and 200 adds
  // "&action=autopan&left=10&right=200": the flag keeps the second item from repeating the action.
  auto autoPanItem = [&](const char* item, int32_t value) {
    if (!autoPan) path += "&action=autopan";
    autoPan = true;
    AppendFormat(path, item, value);
  };
  if (mask & 0x4) autoPanItem("&left=%d", camera.autoPanLeftLimit);
  if (mask & 0x8) autoPanItem("&right=%d", camera.autoPanRightLimit);
  if (mask & 0x10) autoPanItem("&speed=%d", camera.autoPanSpeed);
  if (mask & 0x20) path += camera.cruiseSmartSorting != 0 ? "&smart_sorting=ENABLE" : "&smart_sorting=DISABLE";
  // When this first request fails, the remaining names are not sent.
  if (!writer.Write(path)) return 0;

  // Continues after the name already sent. With the flags of indexes 1 and 3 set, the first
  // request names sequence 2 and this loop sends sequence 4. SendPath is used because its outcome
  // tells a refusal from other failures.
  for (int s = firstNamed + 1; s < DVR_CRUISE_SEQUENCES; ++s) {
    if (camera.sequences[s].nameWriteFlag == 0) continue;
    // A name the device refuses ends the write; one it does not answer is skipped.
    if (writer.SendPath(Format("supervisor/Cruise.cgi?sequence=%d&name=%s", s + 1,
                               NameOf(camera.sequences[s].name))) == WriteOutcome::kRefused) {
      return 0;
    }
  }
  return 1;
}

}  // namespace onwatch
