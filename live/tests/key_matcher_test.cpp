// The one-pass key matcher gives exactly the answer of a key-by-key search:
// the first key of the table (in table order) found anywhere in the line, at
// its first occurrence; keys marked so only at the start of the line.
#include <gtest/gtest.h>

#include <random>

#include "live/src/config/config_categories.h"
#include "live/src/config/key_matcher.h"

namespace onwatch {
namespace {

size_t BySearch(const std::vector<std::string_view>& keys, const std::vector<char>& atStart, std::string_view line,
                size_t* at) {
  for (size_t k = 0; k < keys.size(); ++k) {
    size_t found = atStart[k] ? (line.starts_with(keys[k]) ? 0 : std::string_view::npos) : line.find(keys[k]);
    if (found != std::string_view::npos) {
      *at = found;
      return k;
    }
  }
  return KeyMatcher::kNone;
}

TEST(KeyMatcherTest, SmallTableCases) {
  std::vector<std::string_view> keys = {"Network.SNTP.GMT=", "GMT=", "Seq", "Seq1.Anchor", "AT.START="};
  bool atStart[] = {false, false, false, false, true};
  KeyMatcher matcher(keys, atStart);
  struct Case {
    std::string line;
    size_t key;
    size_t at;
  } cases[] = {
      {"Network.SNTP.GMT=5", 0, 0},
      {"xGMT=1 Network.SNTP.GMT=5", 0, 7},   // the table order decides, not the position
      {"GMT=1", 1, 1 - 1},
      {"Camera.Cruise.Seq1.Anchor2=3", 2, 14},
      {"AT.START=1", 4, 0},
      {"x AT.START=1", KeyMatcher::kNone, 0},
      {"", KeyMatcher::kNone, 0},
      {"\xff\x01GMT=GMT=", 1, 2},
  };
  for (const Case& c : cases) {
    size_t at = 0;
    EXPECT_EQ(matcher.FindFirst(c.line, &at), c.key) << c.line;
    if (c.key != KeyMatcher::kNone) {
      EXPECT_EQ(at, c.at) << c.line;
    }
  }
}

// Random lines made of pieces of the keys of every category's table.
TEST(KeyMatcherTest, AgreesWithAKeyByKeySearchOnEveryCategoryTable) {
  std::mt19937 random(7);
  for (int category = 0; category < kCategoryCount; ++category) {
    const KeyTable& table = CategoryTable(category);
    std::vector<std::string_view> keys;
    std::vector<char> atStart;
    for (const KeyEntry& entry : table.entries()) {
      keys.push_back(entry.key);
      atStart.push_back(entry.atLineStart);
    }
    for (int i = 0; i < 3000; ++i) {
      std::string line;
      int pieces = 1 + static_cast<int>(random() % 4);
      for (int p = 0; p < pieces; ++p) {
        std::string_view key = keys[random() % keys.size()];
        size_t from = random() % 3 == 0 ? random() % key.size() : 0;
        size_t length = random() % 4 == 0 ? random() % (key.size() - from + 1) : key.size() - from;
        line.append(key.substr(from, length));
        if (random() % 3 == 0) line.append(std::to_string(random() % 20));
        if (random() % 5 == 0) line.push_back(static_cast<char>(random() % 256));
      }
      size_t expectedAt = 0, at = 0;
      size_t expected = BySearch(keys, atStart, line, &expectedAt);
      const KeyEntry* found = table.FindFirst(line, &at);
      ASSERT_EQ(found ? static_cast<size_t>(found - table.entries().data()) : KeyMatcher::kNone, expected)
          << "category " << category << " line " << line;
      if (found) {
        ASSERT_EQ(at, expectedAt) << line;
      }
    }
  }
}

}  // namespace
}  // namespace onwatch
