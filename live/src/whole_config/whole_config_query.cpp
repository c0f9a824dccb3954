// Building the request of a whole-configuration write from its record.
#include "live/src/whole_config/whole_config_query.h"

#include <cstring>

#include "live/src/state/session.h"
#include "live/src/whole_config/config_items.h"
#include "live/src/writer/device_writer.h"
#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {

using config_items::Item;
using config_items::Kind;
using config_items::Mark;

// A one-byte field is read unsigned, so 0xFF gives 255 and not -1. Any other size is read as four
// bytes; memcpy does this without requiring the address to be aligned.
int32_t NumberAt(const uint8_t* base, const config_items::Field& field) {
  if (field.size == 1) return base[field.offset];
  int32_t value;
  std::memcpy(&value, base + field.offset, sizeof value);
  return value;
}

// One builder serves one query: the path and the marks gather over all AddItems calls, and Take
// moves them out, so it has to be the last call.
class QueryBuilder {
 public:
  QueryBuilder(bool leaveOutDdnsItems) : leaveOutDdnsItems_(leaveOutDdnsItems) {
    query_.path = kConfigSet;
  }

  // Appends the selected items of one table; fields are read from base. The
  // forms of channel items take the channel number first. False for a text
  // that does not end inside its field.
  bool AddItems(std::span<const Item> items, uint32_t word, const uint8_t* base, std::optional<int> channel) {
    for (const Item& item : items) {
      if (item.bit != 0 && (word & item.bit) == 0) continue;
      // The skip comes before AddItem, so the text of a left-out item is not checked either.
      if (item.mark == Mark::kDdns && leaveOutDdnsItems_) continue;
      // This is set on selection, before the value is looked at, unlike the title marks, which
      // wait until the item was really sent.
      if (item.mark == Mark::kDateFormat) query_.dateFormatSelected = true;
      bool sent = false;
      if (!AddItem(item, base, channel, sent)) return false;
      if (sent) Note(item.mark);
    }
    return true;
  }

  WholeConfigQuery Take() { return std::move(query_); }

 private:
  template <typename... Values>
  void Append(const char* form, std::optional<int> channel, const Values&... values) {
    // The number has to precede the values because the channel forms have their "%d" ahead of any
    // other placeholder.
    if (channel) {
      AppendFormat(query_.path, form, *channel, values...);
    } else {
      AppendFormat(query_.path, form, values...);
    }
  }

  bool AddItem(const Item& item, const uint8_t* base, std::optional<int> channel, bool& sent) {
    switch (item.kind) {
      case Kind::kNumber: Append(item.forms[0], channel, NumberAt(base, item.field)); break;
      case Kind::kText: {
        std::string_view text = FieldText(reinterpret_cast<const char*>(base + item.field.offset), item.field.size);
        // A length equal to the field size means that no terminator was found. In a 16-byte field
        // 15 characters pass and 16 fail the whole query.
        if (text.size() == item.field.size) return false;
        Append(item.forms[0], channel, text);
        break;
      }
      case Kind::kTwoWay: Append(item.forms[NumberAt(base, item.field) != 0 ? 0 : 1], channel); break;
      case Kind::kListed: {
        const int32_t value = NumberAt(base, item.field);
        // Returning true with sent still false skips just this item, and the rest of the query
        // goes on.
        if (value < 0 || value >= static_cast<int32_t>(item.forms.size()) || item.forms[value] == nullptr) return true;
        Append(item.forms[value], channel);
        break;
      }
      case Kind::kTimerLines: {
        const uint32_t selection = static_cast<uint32_t>(NumberAt(base, item.field));
        const auto* lines = reinterpret_cast<const DvrTimerLine*>(base + item.field.offset + 4);
        for (int n = 1; n <= 7; ++n) {
          // Line n belongs to bit n - 1: a selection of 0x41 sends L1 and L7.
          if ((selection & (1u << (n - 1))) == 0) continue;
          const uint8_t* b = lines[n - 1].schedule;
          AppendFormat(query_.path, item.forms[0], n, b[0], b[1], b[2], b[3], b[4], b[5]);
          sent = true;
        }
        // This return avoids the common sent = true below, so sent stays false when no line was
        // selected.
        return true;
      }
    }
    sent = true;
    return true;
  }

  void Note(Mark mark) {
    if (mark == Mark::kDeviceTitle) query_.deviceTitleSent = true;
    if (mark == Mark::kChannelTitle) query_.channelTitleSent = true;
    if (mark == Mark::kDisplayTitle) query_.displayTitleSent = true;
  }

  const bool leaveOutDdnsItems_;
  WholeConfigQuery query_;
};

}  // namespace

// The record is not changed, so the caller can build twice from it, first with the DDNS items and
// then without them. A failure discards everything gathered so far.
std::optional<WholeConfigQuery> BuildWholeConfigQuery(const DvrConfigAllRecord& record, int channelCount,
                                                      bool leaveOutDdnsItems) {
  const auto* base = reinterpret_cast<const uint8_t*>(&record);
  const DvrConfigWriteSelection& selection = record.writeSelection;
  QueryBuilder builder(leaveOutDdnsItems);
  for (const config_items::Section& section : config_items::Sections()) {
    if ((selection.sections & section.bit) == 0) continue;
    if (section.word != nullptr) {
      // The section's member pointer picks its word out of the selection, and the offsets count
      // from the start of the record.
      if (!builder.AddItems(section.items, selection.*section.word, base, std::nullopt)) return std::nullopt;
      continue;
    }
    // The channel section: each channel entry carries its own selection.
    for (int n = 1; n <= channelCount && n <= DVR_CHANNELS; ++n) {
      // Channels are numbered from 1 in the request and from 0 in the record, so CH1 comes from
      // channels[0].
      const DvrChannelConfig& channel = record.dvr.channels[n - 1];
      // The base is the channel entry itself, matching the offsets made by CHANNEL_FIELD.
      if (!builder.AddItems(section.items, static_cast<uint32_t>(channel.writeSelection),
                            reinterpret_cast<const uint8_t*>(&channel), n)) {
        return std::nullopt;
      }
    }
  }
  return builder.Take();
}

}  // namespace onwatch
