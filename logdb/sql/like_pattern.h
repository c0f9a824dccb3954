// The dialect's LIKE: % matches any run of characters, _ exactly one, and a
// bracketed set one of its members: [abc], a range [a-z], or a negated set
// [!abc]. ASCII letters match without regard to case; every other byte must be
// equal. To match %, _ or [ literally, write [%], [_] or [[]. An optional
// escape character (LIKE ... ESCAPE 'c') makes the character after it literal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ledgerly {

bool LikeMatches(std::string_view pattern, std::string_view text, std::optional<char> escape = std::nullopt);

// The same pattern as a regular expression of the database server's advanced
// syntax, anchored at both ends, for its case-blind match operator (~*):
// every character that is not a letter or digit is escaped, so that no
// pattern can reach the expression syntax itself.
std::string LikeAsServerRegex(std::string_view pattern, std::optional<char> escape = std::nullopt);

}  // namespace ledgerly
