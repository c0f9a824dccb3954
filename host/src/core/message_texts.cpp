// The words for every message of the live and playback libraries.
#include "host/src/core/message_texts.h"

#include <cstdio>
#include <string>

#include "dvr/rewindor.h"
#include "host/src/core/field_text.h"
#include "host/src/core/time_text.h"

namespace dvrview {

namespace {

// Turns a posted message into a HostEvent: DescribeMessage picks the family by message id, a
// helper writes the text, and the time is added last. Where lParam is an address inside a session
// record, it is compared with the records the context still gives before anything is read.
// Describing can also act, since a download status copy is freed and a slot event is answered on
// the way, so each message must be described only once.
std::string SessionName(int session) { return "session " + std::to_string(session); }

// The lowest bit is channel 1: a mask of 0x0005 gives "1,3", and 0 gives "none".
std::string ChannelList(uint16_t mask) {
  std::string list;
  for (int channel = 1; channel <= 16; ++channel) {
    if ((mask & (1u << (channel - 1))) == 0) continue;
    if (!list.empty()) list += ",";
    list += std::to_string(channel);
  }
  return list.empty() ? "none" : list;
}

// The session whose record holds the address lParam points at, so that the
// record is read only while the library still owns it.
template <typename Member>
int SessionOwning(const MessageContext& context, LPARAM lParam, Member member) {
  // Only addresses are compared and lParam itself is not followed, so one left over from an ended
  // session simply matches nothing and gives 0.
  for (int n = 1; n <= ONWATCH_MAX_SESSIONS; ++n) {
    const DvrLiveSession* record = context.LiveSession(n);
    if (record != nullptr && reinterpret_cast<LPARAM>(&(record->*member)) == lParam) return n;
  }
  return 0;
}

// wParam decides how lParam is read: for 1 and 2 it is an address inside a session's record, for 3
// and 4 it is the session number itself.
HostEvent FrameInfo(const MSG& message, const MessageContext& context) {
  HostEvent event;
  switch (message.wParam) {
    case 1: {
      event.kind = EventKind::kPictureInfo;
      event.session = SessionOwning(context, message.lParam, &DvrLiveSession::imageInfo);
      if (event.session == 0) {
        event.text = "picture information of a session that has ended";
        break;
      }
      const DvrImageInfo& info = context.LiveSession(event.session)->imageInfo;
      event.text = SessionName(event.session) + ": picture " + std::to_string(info.width) + "x" +
                   std::to_string(info.height) + ", device time " + TimeText(info.timeStamp);
      break;
    }
    case 2: {
      event.kind = EventKind::kRecordingInfo;
      event.session = SessionOwning(context, message.lParam, &DvrLiveSession::bitsInfo);
      if (event.session == 0) {
        event.text = "recording information of a session that has ended";
        break;
      }
      const DvrBitsInfo& info = context.LiveSession(event.session)->bitsInfo;
      event.text = SessionName(event.session) + ": recording data, device time " + FieldText(info.infoText);
      break;
    }
    case 3:
      event.kind = EventKind::kDvrStatus;
      event.session = static_cast<int>(message.lParam);
      event.text = SessionName(event.session) + ": the DVR reports a problem in its status";
      break;
    case 4:
      event.kind = EventKind::kPtzState;
      event.session = static_cast<int>(message.lParam);
      event.text = SessionName(event.session) + ": the PTZ state of the channel shown changed";
      break;
    // The kind stays kOther and the session 0, as nothing says how to read lParam here.
    default:
      event.text = "picture information " + std::to_string(message.wParam);
  }
  return event;
}

// The session comes from the message id, so lParam is free for other use: an on or off flag for
// the extra option, the address of the session's record for the reconnect wait.
HostEvent SessionChange(const MSG& message, int session, const MessageContext& context) {
  HostEvent event;
  event.session = session;
  const std::string who = SessionName(session);
  switch (message.wParam) {
    case ONWATCH_SESSION_LOST:
      event.kind = EventKind::kLost;
      event.text = who + ": connection lost";
      break;
    case ONWATCH_SESSION_RELOGGED:
      event.kind = EventKind::kRelogged;
      event.text = who + ": logged in again";
      break;
    case ONWATCH_SESSION_EXTRA_OPTION:
      event.kind = EventKind::kExtraOption;
      event.text = who + ": the device reports its extra option " + (message.lParam != 0 ? "on" : "off");
      break;
    case ONWATCH_SESSION_RECONNECTING:
      event.kind = EventKind::kReconnecting;
      event.text = who + ": reconnecting";
      break;
    case ONWATCH_SESSION_RECONNECT_WAIT: {
      event.kind = EventKind::kReconnectWait;
      event.text = who + ": not connected yet";
      const DvrLiveSession* record = context.LiveSession(session);
      // The wait fields are read only if lParam is the record the context gives for this session
      // now; otherwise the text ends at "not connected yet".
      if (record != nullptr && reinterpret_cast<LPARAM>(record) == message.lParam) {
        // Tested first, so the 30 s text wins should both fields be set.
        if (record->slowWait != 0) {
          event.text += ", next attempt within 30 s";
        } else if (record->quickWait != 0) {
          event.text += ", next attempt within 6 s";
        } else {
          event.text += ", trying again";
        }
      }
      break;
    }
    default:
      event.text = who + ": session message " + std::to_string(message.wParam);
  }
  return event;
}

HostEvent EventNotice(const MSG& message, const MessageContext& context) {
  HostEvent event;
  event.kind = EventKind::kEventNotice;
  event.session = static_cast<int>(message.wParam);
  event.text = SessionName(event.session) + ": event";
  // The number comes straight from the message, so its range is checked before it is used for a
  // lookup.
  const DvrLiveSession* record = event.session >= 1 && event.session <= ONWATCH_MAX_SESSIONS
                                     ? context.LiveSession(event.session)
                                     : nullptr;
  // lParam is read as a notice only if it is the session's current deviceBlock. The separate test
  // for 0 is needed because a null deviceBlock would equal an lParam of 0.
  if (record == nullptr || reinterpret_cast<LPARAM>(record->deviceBlock) != message.lParam ||
      message.lParam == 0) {
    return event;
  }
  const auto& notice = *reinterpret_cast<const DvrEventNotice*>(message.lParam);
  // A year of 0 is taken as no time given, and the text then leaves it out.
  if (notice.eventTime.wYear != 0) event.text += " at " + TimeText(notice.eventTime);
  if (notice.channelMaskPresent != 0) event.text += " on channel " + ChannelList(notice.channelMask);
  return event;
}

// Gives nullptr for a code it does not know, upon which PlaybackSlot prints the number instead.
const char* SlotChange(WPARAM code) {
  switch (code) {
    case REWINDOR_SLOT_AT_END: return "reached the end of its file";
    case REWINDOR_SLOT_ERROR: return "cannot play its file";
    case REWINDOR_SLOT_RELEASED: return "stopped and released";
    case REWINDOR_SLOT_AT_START: return "reached the start of its file";
    case REWINDOR_SLOT_MOVED: return "moved on to another file of its list";
    default: return nullptr;
  }
}

HostEvent PlaybackSlot(const MSG& message, MessageContext& context) {
  HostEvent event;
  event.kind = EventKind::kPlaybackSlot;
  if (message.wParam == REWINDOR_SLOT_EVENT) {
    // The slot is in bits 16 to 31 and the event type in the low 16 bits: 0x00030002 is slot 3,
    // event 2.
    const int index = static_cast<int>((message.lParam >> 16) & 0xFFFF);
    const int type = static_cast<int>(message.lParam & 0xFFFF);
    event.session = index;
    event.text = "play slot " + std::to_string(index) + ": engine event " + std::to_string(type);
    // This message wants an answer as well as a text: Host passes slot and type on to the playback
    // library's PlaybackHandleError.
    context.AnswerSlotEvent(index, type);
    return event;
  }
  // For the other codes lParam is the slot number alone, not the packed pair above.
  event.session = static_cast<int>(message.lParam);
  const char* what = SlotChange(message.wParam);
  event.text = "play slot " + std::to_string(event.session) + ": " +
               (what != nullptr ? what : "slot message " + std::to_string(message.wParam));
  return event;
}

HostEvent DownloadStatus(const MSG& message, MessageContext& context) {
  HostEvent event;
  event.kind = EventKind::kDownload;
  event.session = REWINDOR_DOWNLOAD_INDEX;
  auto* status = reinterpret_cast<DvrDownloadStatus*>(message.lParam);
  if (status == nullptr) {
    event.text = "download: status";
    return event;
  }
  event.text = "download: status " + std::to_string(status->status) + ", " +
               std::to_string(status->devicePercent) + " %";
  const std::string file = FieldText(status->filePath);
  if (!file.empty()) event.text += ", " + file;
  // Comes last because the text above is read out of the same block. The status value tells
  // whether the block is a copy to be freed here; if not, it is left alone.
  if (REWINDOR_DOWNLOAD_COPY(status->status)) context.FreeStatusCopy(status);
  return event;
}

HostEvent Repair(const MSG& message) {
  HostEvent event;
  event.kind = EventKind::kRepair;
  event.session = REWINDOR_REPAIR_INDEX;
  // The status is in the low half and the percentage in the high half: 0x00320001 reads as status
  // 1, 50 %. Cutting to 32 bits first keeps higher bits of lParam out of the percentage.
  const auto value = static_cast<uint32_t>(message.lParam);
  event.text = "repair: status " + std::to_string(value & 0xFFFF) + ", " + std::to_string(value >> 16) + " %";
  return event;
}

}  // namespace

const char* EventKindName(EventKind kind) {
  // There is no default case, so a compiler that checks switches over enums can point out a kind
  // without a word; the return after it covers values outside the enum.
  switch (kind) {
    case EventKind::kLost: return "lost";
    case EventKind::kReconnecting: return "reconnecting";
    case EventKind::kReconnectWait: return "reconnect-wait";
    case EventKind::kRelogged: return "relogged";
    case EventKind::kExtraOption: return "extra-option";
    case EventKind::kEngineWarning: return "engine-warning";
    case EventKind::kEventNotice: return "event";
    case EventKind::kNoSignal: return "no-signal";
    case EventKind::kPictureInfo: return "picture-info";
    case EventKind::kRecordingInfo: return "recording-info";
    case EventKind::kDvrStatus: return "dvr-status";
    case EventKind::kPtzState: return "ptz-state";
    case EventKind::kPlaybackSlot: return "play-slot";
    case EventKind::kDownload: return "download";
    case EventKind::kDiskFull: return "disk-full";
    case EventKind::kRepair: return "repair";
    case EventKind::kOther: return "other";
  }
  return "other";
}

// The context is not const because describing a message may free a status copy or answer a slot
// event through it.
HostEvent DescribeMessage(const MSG& message, MessageContext& context) {
  HostEvent event;
  const UINT id = message.message;
  if (id == ONWATCH_MSG_FRAME_INFO) {
    event = FrameInfo(message, context);
  } else if (id > ONWATCH_MSG_SESSION(0) && id <= ONWATCH_MSG_SESSION(ONWATCH_MAX_SESSIONS)) {
    // The distance of the id from the base is the session, so base plus 3 means session 3. The
    // base itself is left out, as sessions count from 1.
    event = SessionChange(message, static_cast<int>(id - ONWATCH_MSG_SESSION(0)), context);
  } else if (id > ONWATCH_MSG_ENGINE_WARNING(0) && id <= ONWATCH_MSG_ENGINE_WARNING(ONWATCH_MAX_SESSIONS)) {
    event.kind = EventKind::kEngineWarning;
    event.session = static_cast<int>(id - ONWATCH_MSG_ENGINE_WARNING(0));
    // Here lParam serves only as a flag: zero is shown as code -3, anything else as -4.
    event.text = SessionName(event.session) + ": the engine warns (code " +
                 (message.lParam != 0 ? "-4" : "-3") + ")";
  } else if (id == ONWATCH_MSG_EVENT_NOTICE) {
    event = EventNotice(message, context);
  } else if (id == ONWATCH_MSG_NO_SIGNAL) {
    event.kind = EventKind::kNoSignal;
    event.session = static_cast<int>(message.wParam);
    event.text = SessionName(event.session) + ": the device sends no signal";
  } else if (id == REWINDOR_MSG_SLOT) {
    event = PlaybackSlot(message, context);
  } else if (id == REWINDOR_MSG_DOWNLOAD_STATUS) {
    event = DownloadStatus(message, context);
  } else if (id == REWINDOR_MSG_DISK_FULL) {
    event.kind = EventKind::kDiskFull;
    event.session = REWINDOR_DOWNLOAD_INDEX;
    event.text = "download: the disk is full";
  } else if (id == REWINDOR_MSG_REPAIR) {
    event = Repair(message);
  } else {
    // An id that matches nothing keeps kind kOther, with its raw numbers shown so that it can
    // still be identified.
    event.text = "message " + std::to_string(id) + " (" + std::to_string(message.wParam) + ", " +
                 std::to_string(message.lParam) + ")";
  }
  // Set after the branches, because those that call a helper replace the whole event.
  event.postedMs = message.time;
  return event;
}

}  // namespace dvrview
