// The one-pass matcher of answer lines against a key table.
#include "live/src/config/key_matcher.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace onwatch {

uint16_t KeyMatcher::Trie::AddNode(int classes) {
  size_t node = keyAt.size();
  if (node >= 0xFFFF) throw std::length_error("key table too large for the matcher");
  next.resize(next.size() + static_cast<size_t>(classes), 0);
  keyAt.push_back(kNone32);
  return static_cast<uint16_t>(node);
}

KeyMatcher::KeyMatcher(std::span<const std::string_view> keys, std::span<const bool> atLineStart) {
  // Byte classes: one per byte value that occurs in a key, 0 for all others.
  for (std::string_view key : keys) {
    for (unsigned char c : key) {
      if (classOf_[c] == 0) classOf_[c] = static_cast<uint8_t>(classes_++);
    }
  }
  Trie floating;
  floating.AddNode(classes_);
  anchored_.AddNode(classes_);
  keyLength_.reserve(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    keyLength_.push_back(static_cast<uint32_t>(keys[k].size()));
    if (keys[k].empty()) continue;
    Trie& trie = atLineStart[k] ? anchored_ : floating;
    uint16_t node = 0;
    for (unsigned char c : keys[k]) {
      size_t slot = size_t{node} * classes_ + classOf_[c];
      if (trie.next[slot] == 0) {
        uint16_t child = trie.AddNode(classes_);
        trie.next[size_t{node} * classes_ + classOf_[c]] = child;
      }
      node = trie.next[size_t{node} * classes_ + classOf_[c]];
    }
    // A repeated key: the first in table order is the one found.
    if (trie.keyAt[node] == kNone32) trie.keyAt[node] = static_cast<uint32_t>(k);
  }
  BuildFloating(floating);
}

void KeyMatcher::BuildFloating(const Trie& trie) {
  const size_t states = trie.keyAt.size();
  std::vector<uint16_t> next(states * classes_, 0);
  best_ = trie.keyAt;
  std::vector<uint16_t> fail(states, 0);
  std::queue<uint16_t> order;
  for (int c = 0; c < classes_; ++c) {
    uint16_t child = trie.next[c];
    next[c] = child;
    if (child != 0) order.push(child);
  }
  while (!order.empty()) {
    uint16_t state = order.front();
    order.pop();
    best_[state] = std::min(best_[state], best_[fail[state]]);
    for (int c = 0; c < classes_; ++c) {
      uint16_t child = trie.next[size_t{state} * classes_ + c];
      uint16_t onFail = next[size_t{fail[state]} * classes_ + c];
      if (child != 0) {
        fail[child] = onFail;
        next[size_t{state} * classes_ + c] = child;
        order.push(child);
      } else {
        next[size_t{state} * classes_ + c] = onFail;
      }
    }
  }
  next_.resize(next.size());
  for (size_t i = 0; i < next.size(); ++i) {
    uint32_t target = next[i];
    next_[i] = target * static_cast<uint32_t>(classes_) | (best_[target] != kNone32 ? kHasKey : 0u);
  }
}

size_t KeyMatcher::FindFirst(std::string_view line, size_t* at) const {
  uint32_t best = kNone32;
  size_t bestAt = 0;

  // Keys at line start: follow the trie while the line matches it.
  uint16_t node = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    node = anchored_.next[size_t{node} * classes_ + classOf_[static_cast<unsigned char>(line[i])]];
    if (node == 0) break;
    if (anchored_.keyAt[node] < best) {
      best = anchored_.keyAt[node];
      bestAt = 0;
    }
  }

  // Keys anywhere: the first time the smallest index is seen is its first
  // occurrence, because any key seen before it had a larger index.
  const uint32_t* next = next_.data();
  const uint8_t* classOf = classOf_.data();
  uint32_t row = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    uint32_t entry = next[row + classOf[static_cast<unsigned char>(line[i])]];
    row = entry & ~kHasKey;
    if ((entry & kHasKey) == 0) continue;
    uint32_t key = best_[row / static_cast<uint32_t>(classes_)];
    if (key < best) {
      best = key;
      bestAt = i + 1 - keyLength_[key];
      if (best == 0) break;
    }
  }
  if (best == kNone32) return kNone;
  *at = bestAt;
  return best;
}

}  // namespace onwatch
