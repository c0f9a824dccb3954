// Placing values and names into statement text safely.
#pragma once

#include <string>
#include <string_view>

namespace ledgerly {

// 'text' with every single quote in it doubled, so that the value cannot end
// the literal early.
std::string QuoteText(std::string_view text);

// "name" with every double quote in it doubled: a table or column name that
// the engine takes as written.
std::string QuoteName(std::string_view name);

// "name" in lower case, with every double quote doubled: the database
// server's quoted name for a name its unquoted form would fold to, so that
// names written in any case meet there.
std::string QuoteServerName(std::string_view name);

// A LIKE pattern (without its quotes) that matches every text beginning with
// prefix, and only those: %, _ and [ in the prefix are written as sets.
std::string LikePrefixPattern(std::string_view prefix);

// Letters, digits and underscores only, and not empty.
bool IsPlainIdentifier(std::string_view name);

}  // namespace ledgerly
