// The key tables of the configuration records. A table lists, in the order
// the device protocol tests them, the keys of one or more records: each entry
// names the key text (including its "="), where the value goes and how it is
// read. A line is handled by the first entry whose key it holds (anywhere in
// the line, or at its start for entries so marked), reading the value from
// that occurrence; a line that holds none changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "live/src/config/key_matcher.h"
#include "live/src/config/named_values.h"

namespace onwatch {

// The records a table writes into; which of them exist depends on the answer.
enum class Part : uint8_t {
  kGeneral,
  kAccount,
  kNetwork,
  kSntp,
  kNotification,
  kVideo,
  kAudio,
  kProperties,
  kDvr,
  kDvrMisc,
  kDvrDisplay,
  kDvrChannels,  // the 16 channel entries of a DvrDvrConfig, or one DvrChannelConfig
  kCameraSystem,
  kCamera,
  kDaylight,
  kCount
};

struct ParseTargets {
  std::array<std::byte*, static_cast<size_t>(Part::kCount)> parts{};
  bool singleChannel = false;  // kDvrChannels is one DvrChannelConfig
  bool clearFirst = false;

  template <typename T>
  T* Get(Part part) const {
    return reinterpret_cast<T*>(parts[static_cast<size_t>(part)]);
  }
  template <typename T>
  void Set(Part part, T* record) {
    parts[static_cast<size_t>(part)] = reinterpret_cast<std::byte*>(record);
  }
};

struct KeyEntry;
// Applies a found key. value: the line after the key text; line: the line
// from the key's occurrence on.
using KeyAction = void (*)(const KeyEntry& entry, std::string_view value, std::string_view line,
                           ParseTargets& targets);

struct KeyEntry {
  std::string_view key;
  KeyAction action = nullptr;
  Part part = Part::kGeneral;
  uint16_t offset = 0;  // of the field in its record
  uint16_t size = 0;    // of a text field
  NameList names{};
  bool atLineStart = false;
};

class KeyTable {
 public:
  explicit KeyTable(std::vector<KeyEntry> entries);

  // The entry that decides the line, or nullptr; *at: where its key is.
  const KeyEntry* FindFirst(std::string_view line, size_t* at) const;
  void ApplyLine(std::string_view line, ParseTargets& targets) const;
  // Applies entry found at `at` in line.
  static void Apply(const KeyEntry& entry, std::string_view line, size_t at, ParseTargets& targets);

  std::span<const KeyEntry> entries() const { return entries_; }

 private:
  std::vector<KeyEntry> entries_;
  KeyMatcher matcher_;
};

// ---- Entry builders -------------------------------------------------------------

// Field access within a part's record.
template <typename T>
T* FieldAt(const KeyEntry& entry, ParseTargets& targets) {
  std::byte* base = targets.parts[static_cast<size_t>(entry.part)];
  return base ? reinterpret_cast<T*>(base + entry.offset) : nullptr;
}

void StoreInt(const KeyEntry&, std::string_view value, std::string_view, ParseTargets&);
void StoreText(const KeyEntry&, std::string_view value, std::string_view, ParseTargets&);
void StoreNamed(const KeyEntry&, std::string_view value, std::string_view, ParseTargets&);
void StoreNamedByte(const KeyEntry&, std::string_view value, std::string_view, ParseTargets&);
void IgnoreLine(const KeyEntry&, std::string_view, std::string_view, ParseTargets&);

inline KeyEntry IntKey(std::string_view key, Part part, size_t offset) {
  return KeyEntry{key, &StoreInt, part, static_cast<uint16_t>(offset)};
}
inline KeyEntry TextKey(std::string_view key, Part part, size_t offset, size_t size) {
  return KeyEntry{key, &StoreText, part, static_cast<uint16_t>(offset), static_cast<uint16_t>(size)};
}
inline KeyEntry NamedKey(std::string_view key, Part part, size_t offset, NameList names) {
  return KeyEntry{key, &StoreNamed, part, static_cast<uint16_t>(offset), 0, names};
}
inline KeyEntry NamedByteKey(std::string_view key, Part part, size_t offset, NameList names) {
  return KeyEntry{key, &StoreNamedByte, part, static_cast<uint16_t>(offset), 0, names};
}
inline KeyEntry CustomKey(std::string_view key, KeyAction action, Part part = Part::kGeneral, size_t offset = 0) {
  return KeyEntry{key, action, part, static_cast<uint16_t>(offset)};
}
inline KeyEntry IgnoredKey(std::string_view key) { return KeyEntry{key, &IgnoreLine}; }
inline KeyEntry AtLineStart(KeyEntry entry) {
  entry.atLineStart = true;
  return entry;
}

// Appends the entries of each family to one table, in order.
std::vector<KeyEntry> Concat(std::initializer_list<std::vector<KeyEntry>> families);

}  // namespace onwatch
