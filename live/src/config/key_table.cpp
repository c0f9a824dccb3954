// Applying one answer line to the record field its key names.
#include "live/src/config/key_table.h"

#include <cstring>
#include <memory>

#include "common/text_scan.h"
#include "live/src/state/session.h"

namespace onwatch {

using dvr::TextScanner;

// Builds the table's matcher and carries a line from its key to the record field. The constructor
// hands over keys and line-start flags in the order of entries_, so an index the matcher returns
// is also an index into entries_. ApplyLine finds the deciding entry, Apply cuts the line at the
// key, and the entry's action stores the value through FieldAt, which gives null when the answer
// has no such record.
KeyTable::KeyTable(std::vector<KeyEntry> entries) : entries_(std::move(entries)) {
  std::vector<std::string_view> keys;
  // std::vector<bool> is not contiguous, so the flags go into a plain array.
  auto atLineStart = std::make_unique<bool[]>(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    keys.push_back(entries_[i].key);
    atLineStart[i] = entries_[i].atLineStart;
  }
  matcher_ = KeyMatcher(keys, std::span<const bool>(atLineStart.get(), entries_.size()));
}

const KeyEntry* KeyTable::FindFirst(std::string_view line, size_t* at) const {
  size_t index = matcher_.FindFirst(line, at);
  return index == KeyMatcher::kNone ? nullptr : &entries_[index];
}

// The offset must lie within the line, since substr throws past its end. Camera.Preset.P in
// Camera.Preset.P3.No=7 gives the action the value 3.No=7 and the line from the key on.
void KeyTable::Apply(const KeyEntry& entry, std::string_view line, size_t at, ParseTargets& targets) {
  std::string_view fromKey = line.substr(at);
  entry.action(entry, fromKey.substr(entry.key.size()), fromKey, targets);
}

void KeyTable::ApplyLine(std::string_view line, ParseTargets& targets) const {
  size_t at = 0;
  if (const KeyEntry* entry = FindFirst(line, &at)) Apply(*entry, line, at, targets);
}

// A value that does not scan as a number leaves the field as it was.
void StoreInt(const KeyEntry& entry, std::string_view value, std::string_view, ParseTargets& targets) {
  int32_t v = 0;
  TextScanner scanner(value);
  if (!scanner.Int(v)) return;
  if (int32_t* field = FieldAt<int32_t>(entry, targets)) std::memcpy(field, &v, sizeof v);
}

void StoreText(const KeyEntry& entry, std::string_view value, std::string_view, ParseTargets& targets) {
  if (char* field = FieldAt<char>(entry, targets)) CopyTextField(field, entry.size, value);
}

void StoreNamed(const KeyEntry& entry, std::string_view value, std::string_view, ParseTargets& targets) {
  std::optional<int> v = MatchName(value, entry.names);
  if (!v) return;
  int32_t code = *v;
  if (int32_t* field = FieldAt<int32_t>(entry, targets)) std::memcpy(field, &code, sizeof code);
}

// For one-byte fields, where the four-byte store of StoreNamed would overwrite the bytes that
// follow.
void StoreNamedByte(const KeyEntry& entry, std::string_view value, std::string_view, ParseTargets& targets) {
  std::optional<int> v = MatchName(value, entry.names);
  if (!v) return;
  if (uint8_t* field = FieldAt<uint8_t>(entry, targets)) *field = static_cast<uint8_t>(*v);
}

void IgnoreLine(const KeyEntry&, std::string_view, std::string_view, ParseTargets&) {}

std::vector<KeyEntry> Concat(std::initializer_list<std::vector<KeyEntry>> families) {
  std::vector<KeyEntry> all;
  for (const auto& family : families) all.insert(all.end(), family.begin(), family.end());
  return all;
}

}  // namespace onwatch
