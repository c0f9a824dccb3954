// Splits statement text into tokens so that the dialect translator rewrites
// only what it means to: quoted text, quoted names and comments are single
// tokens whose insides are never looked at as SQL.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ledgerly {

enum class TokenKind {
  kSpace,       // white space and comments
  kWord,        // a keyword or a bare name
  kQuotedName,  // "name", [name] or `name`
  kString,      // 'text' (a quote inside is doubled)
  kNumber,
  kDateLiteral,  // #...#
  kSymbol,       // an operator or punctuation, one or two characters
};

struct Token {
  TokenKind kind;
  std::string_view text;  // a view into the statement, quotes included
};

// Empty when a quote, a bracket, a date literal or a block comment is not
// closed before the end of the text.
std::optional<std::vector<Token>> Tokenize(std::string_view text);

// The name a kWord or kQuotedName token stands for: quotes removed and
// doubled quote characters made single.
std::string UnquoteName(const Token& token);

// The text a kString token stands for.
std::string UnquoteString(std::string_view quoted);

}  // namespace ledgerly
