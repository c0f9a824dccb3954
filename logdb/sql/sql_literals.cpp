// Quoting values and checking names for statement text.
#include "logdb/sql/sql_literals.h"

#include "common/ascii.h"

namespace ledgerly {
namespace {

// Builds quoted pieces of statement text. A quote character inside the value is written twice, so
// it's becomes 'it''s' and the run ends only at the final quote. The server form folds ASCII
// letters while copying, so it does its own doubling.
std::string Enclose(std::string_view text, char quote) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += quote;
  for (char c : text) {
    quoted += c;
    if (c == quote) quoted += quote;
  }
  quoted += quote;
  return quoted;
}

}  // namespace

std::string QuoteText(std::string_view text) { return Enclose(text, '\''); }

std::string QuoteName(std::string_view name) { return Enclose(name, '"'); }

std::string QuoteServerName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += dvr::ToLowerAscii(c);
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

std::string LikePrefixPattern(std::string_view prefix) {
  std::string pattern;
  for (char c : prefix) {
    // Each character special to LIKE becomes a set of one: 50%_a gives 50[%][_]a%. A ] stays bare,
    // being literal outside a set.
    if (c == '%' || c == '_' || c == '[') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  pattern += '%';
  return pattern;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_') return false;
  }
  return true;
}

}  // namespace ledgerly
