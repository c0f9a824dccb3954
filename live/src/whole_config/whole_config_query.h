// The query of a whole-configuration write: "user/Config.cgi?action=set"
// followed by one item for each field the record's write selection header
// selects, sections and items in their fixed order.
#pragma once

#include <optional>
#include <string>

#include "dvr/onwatch.h"

namespace onwatch {

struct WholeConfigQuery {
  std::string path;
  // What the session keeps in step with after the device accepted the write.
  bool deviceTitleSent = false;
  bool channelTitleSent = false;
  bool displayTitleSent = false;
  bool dateFormatSelected = false;
};

// channelCount: how many channels the channel section covers (0..16).
// leaveOutDdnsItems: the DDNS password and domain items are not sent (after
// a failed registration). Nothing when a selected text does not end inside
// its field.
std::optional<WholeConfigQuery> BuildWholeConfigQuery(const DvrConfigAllRecord& record, int channelCount,
                                                      bool leaveOutDdnsItems);

}  // namespace onwatch
