// Matching text against the dialect's LIKE patterns.
#include "logdb/sql/like_pattern.h"

#include <vector>

#include "common/ascii.h"

namespace ledgerly {
namespace {

// One element of a compiled pattern: a run of any characters (%), one
// character (_), a literal byte, or a set of bytes.
struct Element {
  enum Kind { kAnyRun, kAnyOne, kLiteral, kSet } kind;
  char literal = 0;
  std::string_view members = {};  // of a set, ranges still written a-z
  bool negated = false;

  static Element Of(Kind kind) { return Element{kind, 0, {}, false}; }
  static Element Literal(char c) { return Element{kLiteral, c, {}, false}; }
  static Element Set(std::string_view members, bool negated) { return Element{kSet, 0, members, negated}; }
};

std::vector<Element> Compile(std::string_view pattern, std::optional<char> escape) {
  std::vector<Element> elements;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (escape && c == *escape && i + 1 < pattern.size()) {
      elements.push_back(Element::Literal(pattern[++i]));
    } else if (c == '%') {
      if (elements.empty() || elements.back().kind != Element::kAnyRun)
        elements.push_back(Element::Of(Element::kAnyRun));
    } else if (c == '_') {
      elements.push_back(Element::Of(Element::kAnyOne));
    } else if (c == '[') {
      // The first member may be ']' itself; a set never closed is a literal [.
      size_t start = i + 1;
      bool negated = start < pattern.size() && pattern[start] == '!';
      if (negated) ++start;
      size_t close = pattern.find(']', start + 1);
      if (start >= pattern.size() || close == std::string_view::npos) {
        elements.push_back(Element::Literal(c));
        continue;
      }
      elements.push_back(Element::Set(pattern.substr(start, close - start), negated));
      i = close;
    } else {
      elements.push_back(Element::Literal(c));
    }
  }
  return elements;
}

bool SetContains(std::string_view members, char c) {
  const char folded = dvr::ToLowerAscii(c);
  for (size_t i = 0; i < members.size(); ++i) {
    if (i + 2 < members.size() && members[i + 1] == '-') {
      const unsigned char low = dvr::ToLowerAscii(members[i]);
      const unsigned char high = dvr::ToLowerAscii(members[i + 2]);
      const unsigned char value = folded;
      if (value >= low && value <= high) return true;
      i += 2;
    } else if (dvr::ToLowerAscii(members[i]) == folded) {
      return true;
    }
  }
  return false;
}

// Bytes of the UTF-8 character starting at text[pos] (1 for a stray byte).
size_t CharacterLength(std::string_view text, size_t pos) {
  size_t length = 1;
  while (pos + length < text.size() && (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) ++length;
  return length;
}

// Bytes of text at pos that the single-character element matches, or 0.
size_t MatchOne(const Element& element, std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  switch (element.kind) {
    case Element::kAnyOne:
      return CharacterLength(text, pos);
    case Element::kLiteral:
      return dvr::ToLowerAscii(element.literal) == dvr::ToLowerAscii(text[pos]) ? 1 : 0;
    case Element::kSet:
      return SetContains(element.members, text[pos]) != element.negated ? 1 : 0;
    case Element::kAnyRun:
      break;
  }
  return 0;
}

void AppendRegexLiteral(char c, std::string& regex) {
  const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     (static_cast<unsigned char>(c) & 0x80) != 0;
  if (!plain) regex += '\\';
  regex += c;
}

}  // namespace

std::string LikeAsServerRegex(std::string_view pattern, std::optional<char> escape) {
  std::string regex = "^";
  for (const Element& element : Compile(pattern, escape)) {
    switch (element.kind) {
      case Element::kAnyRun:
        regex += ".*";
        break;
      case Element::kAnyOne:
        regex += '.';
        break;
      case Element::kLiteral:
        AppendRegexLiteral(element.literal, regex);
        break;
      case Element::kSet:
        regex += element.negated ? "[^" : "[";
        for (size_t i = 0; i < element.members.size(); ++i) {
          if (i + 2 < element.members.size() && element.members[i + 1] == '-') {
            AppendRegexLiteral(element.members[i], regex);
            regex += '-';
            AppendRegexLiteral(element.members[i + 2], regex);
            i += 2;
          } else {
            AppendRegexLiteral(element.members[i], regex);
          }
        }
        regex += ']';
        break;
    }
  }
  return regex + "$";
}

bool LikeMatches(std::string_view pattern, std::string_view text, std::optional<char> escape) {
  const std::vector<Element> elements = Compile(pattern, escape);
  // Greedy matching that returns to the last % on a mismatch; each % only
  // ever moves forward, so the work is bounded by pattern length x text length.
  size_t e = 0;
  size_t pos = 0;
  std::optional<size_t> runElement;
  size_t runResume = 0;
  while (pos < text.size()) {
    if (e < elements.size() && elements[e].kind == Element::kAnyRun) {
      runElement = e++;
      runResume = pos;
      continue;
    }
    if (e < elements.size()) {
      if (size_t length = MatchOne(elements[e], text, pos)) {
        pos += length;
        ++e;
        continue;
      }
    }
    if (!runElement) return false;
    e = *runElement + 1;
    runResume += CharacterLength(text, runResume);
    pos = runResume;
  }
  while (e < elements.size() && elements[e].kind == Element::kAnyRun) ++e;
  return e == elements.size();
}

}  // namespace ledgerly
