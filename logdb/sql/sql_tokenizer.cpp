// The statement tokenizer.
#include "logdb/sql/sql_tokenizer.h"

#include <string>

namespace ledgerly {
namespace {

// Cuts a statement into tokens that cover it end to end, spaces and comments included, so joining
// their texts gives the statement back. The main loop picks a kind from the first character or two
// and then finds the end; one unclosed quote or block comment rejects the whole text. Token texts
// are views into the caller's text, which must outlive them, while unquoting returns new strings.
// Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one word.
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsWordPart(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Position just past a quoted run that starts at text[start] and ends with
// `close`; a doubled `close` inside stands for one (unless doubling is off).
std::optional<size_t> EndOfQuoted(std::string_view text, size_t start, char close, bool doubling) {
  for (size_t pos = start + 1; pos < text.size(); ++pos) {
    if (text[pos] != close) continue;
    // Stepping over both halves of a pair keeps 'it''s' one token. With doubling off the first
    // close ends the run: [a]] is [a] and then a lone ].
    if (doubling && pos + 1 < text.size() && text[pos + 1] == close) {
      ++pos;
      continue;
    }
    return pos + 1;
  }
  return std::nullopt;
}

std::optional<size_t> EndOfNumber(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const unsigned char c = text[pos];
    // A sign belongs to the number only straight after an e: 1e-5 is one token, 1-5 is three.
    if ((c == 'e' || c == 'E') && pos + 1 < text.size() && (text[pos + 1] == '+' || text[pos + 1] == '-')) {
      pos += 2;
    } else if (IsWordPart(c) || c == '.') {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

constexpr std::string_view kTwoCharSymbols[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};

}  // namespace

std::optional<std::vector<Token>> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = text[pos];
    const size_t start = pos;
    TokenKind kind = TokenKind::kSymbol;
    std::optional<size_t> end;
    if (IsSpace(c)) {
      kind = TokenKind::kSpace;
      end = pos;
      while (*end < text.size() && IsSpace(text[*end])) ++*end;
    } else if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
      kind = TokenKind::kSpace;
      size_t lineEnd = text.find('\n', pos);
      // The newline stays out of the comment and starts the next space token; a comment that runs
      // to the end of the text is complete.
      end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      kind = TokenKind::kSpace;
      size_t close = text.find("*/", pos + 2);
      if (close == std::string_view::npos) return std::nullopt;
      end = close + 2;
    } else if (c == '\'') {
      kind = TokenKind::kString;
      end = EndOfQuoted(text, pos, '\'', true);
    } else if (c == '"') {
      kind = TokenKind::kQuotedName;
      end = EndOfQuoted(text, pos, '"', true);
    } else if (c == '`') {
      kind = TokenKind::kQuotedName;
      end = EndOfQuoted(text, pos, '`', true);
    } else if (c == '[') {
      kind = TokenKind::kQuotedName;
      end = EndOfQuoted(text, pos, ']', false);
    } else if (c == '#') {
      kind = TokenKind::kDateLiteral;
      end = EndOfQuoted(text, pos, '#', false);
    } else if (IsDigit(c) || (c == '.' && pos + 1 < text.size() && IsDigit(text[pos + 1]))) {
      kind = TokenKind::kNumber;
      end = EndOfNumber(text, pos);
    } else if (IsWordStart(c)) {
      kind = TokenKind::kWord;
      end = pos;
      while (*end < text.size() && IsWordPart(text[*end])) ++*end;
    } else {
      end = pos + 1;
      for (std::string_view symbol : kTwoCharSymbols) {
        if (text.substr(pos, 2) == symbol) end = pos + 2;
      }
    }
    // Only the quoted kinds can arrive here without an end. Every end found lies past start, so
    // the loop always advances.
    if (!end) return std::nullopt;
    tokens.push_back(Token{kind, text.substr(start, *end - start)});
    pos = *end;
  }
  return tokens;
}

std::string UnquoteName(const Token& token) {
  if (token.kind != TokenKind::kQuotedName || token.text.size() < 2) return std::string(token.text);
  const char open = token.text.front();
  std::string_view inside = token.text.substr(1, token.text.size() - 2);
  // Brackets were read without doubling, so nothing inside them is collapsed.
  if (open == '[') return std::string(inside);
  std::string name;
  for (size_t i = 0; i < inside.size(); ++i) {
    name += inside[i];
    if (inside[i] == open && i + 1 < inside.size() && inside[i + 1] == open) ++i;
  }
  return name;
}

std::string UnquoteString(std::string_view quoted) {
  std::string text;
  if (quoted.size() < 2) return text;
  std::string_view inside = quoted.substr(1, quoted.size() - 2);
  for (size_t i = 0; i < inside.size(); ++i) {
    text += inside[i];
    if (inside[i] == '\'' && i + 1 < inside.size() && inside[i + 1] == '\'') ++i;
  }
  return text;
}

}  // namespace ledgerly
