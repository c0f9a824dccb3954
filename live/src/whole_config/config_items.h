// The items of the whole-configuration write: for each section of the write
// selection header, its bit, its item word and its items in the order they
// are sent. An item names its bit in the word, how its field is written and
// the field itself (an offset into DvrConfigAllRecord, or into a channel
// entry for the channel items).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dvr/onwatch.h"

namespace onwatch::config_items {

struct Field {
  uint32_t offset;
  uint32_t size;  // 1 or 4 for numbers; a text's field size
};

enum class Kind : uint8_t {
  kNumber,      // forms[0] with "%d" of the field
  kText,        // forms[0] with "%s" of the field's text, percent-encoded
  kTwoWay,      // forms[0] when the field is nonzero, forms[1] when zero
  kListed,      // forms[value]; nothing for a value without a form
  kTimerLines,  // the field is a line selection; its seven lines follow it
};

// What the session learns from an item having been sent.
enum class Mark : uint8_t { kNone, kDdns, kDeviceTitle, kChannelTitle, kDisplayTitle, kDateFormat };

struct Item {
  uint32_t bit;  // 0: sent whenever the section is selected
  Kind kind;
  Field field;
  std::array<const char*, 4> forms;
  Mark mark = Mark::kNone;
};

struct Section {
  uint32_t bit;                                 // in the section selection
  uint32_t DvrConfigWriteSelection::*word;      // nullptr: the channel section
  std::span<const Item> items;
};

// In the order they are sent. The channel section's items are those of one
// channel: their fields are relative to its DvrChannelConfig and each form
// takes the channel number first.
std::span<const Section> Sections();

inline constexpr uint32_t kChannelSection = 0x100;
inline constexpr uint32_t kDnsSection = 0x8;
inline constexpr uint32_t kDnsPasswordBit = 0x10;
inline constexpr uint32_t kDnsDomainBit = 0x20;

}  // namespace onwatch::config_items
