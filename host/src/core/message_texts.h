// Turns each message the live and playback libraries post into a HostEvent,
// and does what a message asks of its host: frees the download status copies
// it is handed and answers a play slot's engine event.
#pragma once

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "dvr/status_records.h"
#include "host/src/core/host_event.h"

namespace dvrview {

// What describing a message needs from the running host.
class MessageContext {
 public:
  virtual ~MessageContext() = default;
  // The live library's record of session n, or nullptr when there is none. A
  // record a message points at is read only when it is still this one: a
  // message can outlive the session it was posted for.
  virtual const DvrLiveSession* LiveSession(int session) const = 0;
  // Frees a download status copy the host was handed.
  virtual void FreeStatusCopy(DvrDownloadStatus* copy) = 0;
  // Answers an engine event of a play slot.
  virtual void AnswerSlotEvent(int index, int type) = 0;
};

HostEvent DescribeMessage(const MSG& message, MessageContext& context);

}  // namespace dvrview
