// Finds, in one pass over a line, the first key of a table (in table order)
// that occurs anywhere in the line, and where it first occurs. This is the
// rule every record parser applies ("the first key of the table found in the
// line decides"); a key-by-key substring search gives the same answer at a
// fraction of the speed on a table of hundreds of keys.
//
// It is an Aho-Corasick automaton over the keys, made a full transition table
// over the byte classes the keys use, each state knowing the smallest table
// index of the keys that end there. Keys marked "at line start" count only
// when the line begins with them; they are matched by a walk of their own trie
// from the start of the line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace onwatch {

class KeyMatcher {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  KeyMatcher() = default;
  // keys in table order; atLineStart[i] for key i.
  KeyMatcher(std::span<const std::string_view> keys, std::span<const bool> atLineStart);

  // The smallest index of a key the line holds, or kNone; *at receives the
  // offset of that key's first occurrence.
  size_t FindFirst(std::string_view line, size_t* at) const;

 private:
  struct Trie {
    std::vector<uint16_t> next;     // node * classes + class, 0 = no edge (root is never a child)
    std::vector<uint32_t> keyAt;    // key index ending at the node, or kNone32
    uint16_t AddNode(int classes);
  };
  static constexpr uint32_t kNone32 = 0xFFFFFFFFu;

  void BuildFloating(const Trie& trie);

  std::array<uint8_t, 256> classOf_{};
  int classes_ = 1;
  std::vector<uint32_t> keyLength_;
  // Keys found anywhere: a full transition table whose entries are the target
  // state's row offset (state x classes), with kHasKey set when keys end in
  // that state; and the best key per state.
  static constexpr uint32_t kHasKey = 0x80000000u;
  std::vector<uint32_t> next_;
  std::vector<uint32_t> best_;
  // Keys found only at line start.
  Trie anchored_;
};

}  // namespace onwatch
